// One fill of the benchmark table per process, for whole-process timing and peak memory
// (`/usr/bin/time -v`), the way a user's export runs in a fresh program:
//
//   bench_ooxml_fill template OUT.xlsx     the template filled through the workbook layer
//   bench_ooxml_fill xlsxwriter OUT.xlsx   the same cells in a new workbook by libxlsxwriter
//
// The openpyxl counterpart is `/usr/bin/python3 openpyxl_fill.py OUT.xlsx`.

#include "table_data.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc != 3 ||
        (std::strcmp(argv[1], "template") != 0 && std::strcmp(argv[1], "xlsxwriter") != 0)) {
        std::fprintf(stderr, "usage: %s template|xlsxwriter OUT.xlsx\n", argv[0]);
        return 2;
    }
    if (std::strcmp(argv[1], "xlsxwriter") == 0)
        return fervandix::bench::write_xlsxwriter_table(argv[2]) ? 0 : 1;
    const auto status = fervandix::bench::write_template_table(argv[2]);
    if (!status.ok()) {
        std::fprintf(stderr, "%s\n", status.error().message.c_str());
        return 1;
    }
    return 0;
}
