/*
 * main.cpp -- the process entry.  Everything else lives in shell.cpp, so that
 * the tests can link the whole program without this function.
 */
#include "shell/shell.h"

int main(int argc, char *argv[])
{
    return ZalMain(argc, argv);
}
