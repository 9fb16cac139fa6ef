#include "torvask/directories.h"

#include <cstdio>
#include <cstring>

#include "torvask/state.h"
#include "set/paths.h"

void create_directories() {
    for (int i = 0; i < directory_count; ++i) {
        if (make_directory_path(directory_slot(i)) == 1) {
            printf("ERROR - Could not create sub-directory -> %s\n", directory_slot(i));
            fatal_exit();
        }
    }
}
