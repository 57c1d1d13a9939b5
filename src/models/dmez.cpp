#include "models/dmez.h"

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
        return DMEZ_FAILED;
    int result = DMEZ_FAILED;
    if (zev_write(work, temp.c_str(), 0, relocate, rotate, matrix, origin) == ZEV_WRITE_OK)
        result = cab_compress_file(temp.c_str(), path) == 1 ? DMEZ_OK : DMEZ_FAILED;
    dmez_remove_temp(&temp);
    return result;
}

int dmez_expand(const char* path, const char* suffix, std::string* temp)
{
    temp->clear();
    if (cab_load() != 1)
        return DMEZ_NO_CODEC;
    if (!cab_temp_file("", suffix, temp))
        return DMEZ_FAILED;
    if (cab_decompress_file(path, temp->c_str()) != 1) {
        dmez_remove_temp(temp);
        return DMEZ_FAILED;
    }
    return DMEZ_OK;
}

void dmez_remove_temp(std::string* temp)
{
    if (!temp->empty())
        plat_remove(temp->c_str());
    temp->clear();
}
