// tmorvask: lists a trace file of the second format (16-byte record headers).
#include <cstdio>

#include "tools/tracexlate/tracexlate.h"

int main(int argc, char** argv) {
  return kiptel::tracexlate::RunTranslator(kiptel::tracexlate::TmorvaskVariant(), argc, argv, stdout, stderr);
}
