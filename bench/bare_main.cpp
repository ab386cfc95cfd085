// The yardstick of the program's start: a C++ program that does nothing,
// built with the same compiler and flags (scripts/bench).
int main() {}
