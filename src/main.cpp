/*
 * Hands everything to brelloc::run; if that returns, main returns 0.
 */
#include "lib/run.hpp"

int main() { brelloc::run(); }
