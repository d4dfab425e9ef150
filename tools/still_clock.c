/* Preloaded into a program, makes the processor clock read 0 at every call. The
   superquadric program then measures no time passing, its shape keeps its first
   angle, and a screenshot of it is the same on every run. */
#include <time.h>

clock_t clock(void) { return 0; }
