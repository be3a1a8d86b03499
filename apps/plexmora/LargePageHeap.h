#pragma once

// The first touch of each 4 KiB page the heap grows into costs a page fault, dear on a virtual machine: opening and
// laying out a map of 100,000 branches touches some 80,000 of them, a third of its processor time. glibc backs its
// heaps with 2 MiB pages (where the system leaves that to each program) only when told at start, through the
// GLIBC_TUNABLES environment variable; so a start that names a large file starts the program once more with that
// setting, then gives the environment back as it was for the programs this one starts.
//
// Nothing changes when the setting is already given (or another hugetlb value is), when the system makes no large
// pages or gives them to every program anyway, when PLEXMORA_SMALL_PAGES is set, or when the restart fails.
// Call first thing in main: on a restart it does not return.
void restartWithLargePageHeapIfWorthIt(int argc, char** argv);
// The same whatever the files named: for a program that opens a large file it makes itself.
void restartWithLargePageHeap(char** argv);
