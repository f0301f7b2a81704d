/*
 * Hands control to the Linux shell's run_app and returns its exit code.
 */
#include "platform/linux/shell/run_app.hh"

int main() { return dafrel::run_app(); }
