// Every dialog speaks the language in use and only it: each of its texts (title, labels, groups,
// buttons, choices, shown values) is walked in both languages.
#include "driver.h"
#include "fixture.h"
#include "gui_lang.h"
#include "shell/cmd_handlers.h"
#include "shell/sys_env.h"

#include <string>

namespace {

using Language = DialogTest;

const int k_language_dialogs[] = {
    103, 127, 137, 139, 148, 155, 159, 162, 201, 207, 216, 217, 218, 219, 224, 225,
    234, 235, 236, 263, 271, 272, 278, 279, 280, 281, 282, 284, 286, 287, 288,
};

}  // namespace

TEST_F(Language, EveryDialogSpeaksOnlyTheLanguageInUse)
{
    int code = 0, build = 0;
    char os[68] = "", sp[8];
    sys_build_os_name(&code, &build, os, sp);
    // The system's name is its own in both languages; two Japanese texts of the chip check hold
    // the English "or" as they stand.
    const std::vector<std::string> names = {os, "チップチェック/VERTICAL or RADIUS用",
                                            "しない/必要チップ幅or中心高さ算出"};
    // Without a work (the version dialog's "undefined"), then with one, whose figures they show.
    for (bool with_work : {false, true}) {
        const double box[6] = {-50, -40, -30, 50, 40, 0};
        if (with_work) {
            ASSERT_TRUE(cmd_work_define_box(box));
        }
        for (int english = 0; english <= 1; english++) {
            g_english_ui = english;
            for (int id : k_language_dialogs) {
                std::vector<std::string> texts;
                const int result = run_dialog(id, [&texts](wxDialog* d) {
                    texts = gui_window_texts(d);
                    press_cancel(d);
                });
                EXPECT_NE(result, -1) << id << " is not registered";
                EXPECT_FALSE(texts.empty()) << id;
                for (const std::string& t : texts)
                    for (const std::string& w : foreign_words(t, english, names))
                        ADD_FAILURE() << "dialog " << id << (english ? " English" : " Japanese")
                                      << (with_work ? "" : " without a work") << ": \"" << t
                                      << "\" holds \"" << w << "\"";
            }
            take_messages();
        }
    }
}

// The rule itself: codes, units and names pass, words of the other language do not.
TEST(LanguageRule, CodesUnitsAndNamesPassWordsOfTheOtherLanguageDoNot)
{
    struct Case {
        const char* text;
        bool english;
        const char* foreign;  // the first foreign word, "" for none
    } const cases[] = {
        {"XMIN :", false, ""},
        {"X最小 :", false, ""},
        {"\tMaxXw", false, ""},
        {"\tXmt", false, ""},
        {"X(t)", false, ""},
        {"拡大／縮小率  EXPAND RATE (&R)：", false, ""},
        {"工具径補正値(D-CODE)設定", false, ""},
        {"溶接高さ WELDING(HEIGHT)(&Y):", false, ""},
        {"幅 (mm)", false, ""},
        {"MIN-MAX Point", false, "Point"},
        {"\tundefined", false, "undefined"},
        {"/ or /1", false, "or"},
        {"Work Pitch :", true, ""},
        {"<- Pen1(&1)", true, ""},
        {"← 計測値より設定", true, "←"},
        {"OS: Debian GNU/Linux 12 (bookworm)", false, ""},
    };
    for (const Case& c : cases) {
        const auto words = foreign_words(c.text, c.english, {"Debian GNU/Linux 12 (bookworm)"});
        EXPECT_EQ(words.empty() ? "" : words[0], std::string(c.foreign)) << c.text;
    }
}
