/*
 * main.cpp -- the process entry.  Everything else lives in shell.cpp, so that
 * the tests can link the whole program without this function.
 */
#include "shell/shell.h"

#include <cstring>

int main(int argc, char *argv[])
{
    /* The node command is a program of its own: no configuration, no
       banner, no prompt. */
    if (argc >= 2 && strcmp(argv[1], "--nodes") == 0)
        return NodesCommand(argc, argv);
    return ZalMain(argc, argv);
}
