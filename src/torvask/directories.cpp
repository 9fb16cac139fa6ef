#include "torvask/directories.h"

#include <cstdio>

#include "set_files/make_directories.h"
#include "torvask/shown.h"
#include "torvask/state.h"

// Any entry of a level's name reached without a symlink counts as present,
// an ordinary file too; a missing level, or one that is a symlink, is made,
// and the making fails for the symlink.
void create_directories() {
    for (int i = 0; i < directory_count; ++i) {
        if (make_directory_path(run_tree, directory_slot(i), LINKED_LEVELS_REFUSED) != 0) {
            printf("ERROR - Could not create sub-directory -> %s\n", shown(directory_slot(i)));
            fatal_exit();
        }
    }
}
