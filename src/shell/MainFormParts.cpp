/*
 * Holds the one shared parts table, created on first use and kept for the process's life.
 */
#include "shell/MainFormParts.h"

TMainFormParts &MainFormParts()
{
    static TMainFormParts parts;
    return parts;
}
