// Writes the benchmark's 5 000-line list as "Экспорт списка линий" does, for whole-process
// timing of `fervandix-cli import` against openpyxl_read.py on the same file:
//   bench_linelist_make OUT.xlsx
#include "linelist/list_export.h"
#include "list_data.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_linelist_make OUT.xlsx\n");
        return 2;
    }
    const auto saved =
        fervandix::linelist::save_line_list_file(argv[1], fervandix::bench::list_pipes());
    if (!saved.ok()) {
        std::fprintf(stderr, "%s\n", saved.error().message.c_str());
        return 1;
    }
    return 0;
}
