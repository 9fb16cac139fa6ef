#include "torvask/run.h"

int main(int argc, char **argv) { return torvask_run(argc, argv); }
