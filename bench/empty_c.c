/* The reference for the door's start-up: as little as a program can do
   and still put a byte on its terminal. */
#include <unistd.h>

int main(void) { return write(1, "x", 1) == 1 ? 0 : 1; }
