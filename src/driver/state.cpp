#include "driver/state.h"

#include <cstdio>
#include <cstdlib>

#include "platform/host.h"

char *working_block[4];
char *directory_table;
int16_t directory_count;
char base_name[9];
int16_t number_of_big_files;
std::string temporary_name;
host_file *current_big_file;
host_file *temporary_stream;
host_file *destination_stream;

static void close_once(host_file **stream) {
    if (*stream) {
        host_close(*stream);  // closing writes out what is buffered
        *stream = nullptr;
    }
}

void fatal_exit() {
    close_once(&current_big_file);
    close_once(&temporary_stream);
    close_once(&destination_stream);
    exit(1);  // standard output is written out here
}
