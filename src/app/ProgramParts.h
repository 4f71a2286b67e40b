// The program's whole: the parts above the shell wired into the main window's parts table.
#pragma once

// Fills the parts table (shell/MainFormParts.h); run before the first main window is made.
void InstallProgramParts();
