/*
 * Moves a work to and from a compressed stock file through a plain temporary file that links the
 * codec with the stock writer or reader. Both directions load the codec before making that file,
 * so a missing codec leaves nothing to remove. Saving removes the file itself, while a successful
 * expansion leaves it to the caller.
 */
#include "models/dmez.h"

#include "defs/lang.h"
#include "models/zev.h"
#include "plat/compress.h"
#include "plat/file.h"

int dmez_write(const WorkModel* work, const char* path, int relocate, int rotate,
               const double matrix[9], const double origin[3])
{
    if (cab_load() != 1)
        return DMEZ_NO_CODEC;
    std::string temp;
    if (!cab_temp_file("", ".zev", &temp))
        return DMEZ_NO_TEMP;
    // This code stands when zev_write fails, because its output is the temporary file; a failed
    // compression gives DMEZ_FAILED instead.
    int result = DMEZ_NO_TEMP;
    if (zev_write(work, temp.c_str(), 0, relocate, rotate, matrix, origin) == ZEV_WRITE_OK)
        result = cab_compress_file(temp.c_str(), path) == CAB_OK ? DMEZ_OK : DMEZ_FAILED;
    dmez_remove_temp(&temp);
    return result;
}

int dmez_expand(const char* path, const char* suffix, std::string* temp)
{
    temp->clear();
    if (cab_load() != 1)
        return DMEZ_NO_CODEC;
    if (!cab_temp_file("", suffix, temp))
        return DMEZ_NO_TEMP;
    const int rc = cab_decompress_file(path, temp->c_str());
    if (rc != CAB_OK) {
        dmez_remove_temp(temp);
        // The target of the expansion is the temporary file, so CAB_TARGET_FAILED is not reported
        // as a fault of the stock file.
        return rc == CAB_TARGET_FAILED ? DMEZ_NO_TEMP : DMEZ_FAILED;
    }
    return DMEZ_OK;
}

void dmez_remove_temp(std::string* temp)
{
    if (!temp->empty())
        plat_remove(temp->c_str());
    // With the name cleared, a second call removes nothing.
    temp->clear();
}

std::string dmez_no_temp_text(bool saving)
{
    // The folder as the system names it: a UTF-8 name in the text is shown as it stands.
    const std::string folder = cab_temp_folder();
    if (saving)
        return lang_text("The work could not be written: no temporary file can be written in ",
                         "一時ファイルを書き込めないので保存できません: ") +
               folder;
    return lang_text("The file could not be expanded: no temporary file can be written in ",
                     "一時ファイルを書き込めないので展開できません: ") +
           folder;
}

const char* dmez_no_temp_caption()
{
    return lang_text("Temporary file error", "一時ファイルエラー");
}
