/* The distribution's Python interpreter (libpython) in an executable that carries ThreadSanitizer's runtime, for the
 * Python hosts of the ThreadSanitizer build. A sanitized library needs the runtime in the process before anything
 * else runs; ThreadSanitizer's cannot be preloaded into the distribution's python3, whose C++ library initialisers
 * call into it before it has initialised itself. Runs exactly like python3: `sanitized_python script.py ARGS`. */
#define PY_SSIZE_T_CLEAN
#include <Python.h>

int main(int argc, char** argv) { return Py_BytesMain(argc, argv); }
