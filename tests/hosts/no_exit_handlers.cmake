# cmake -DNM=nm -DLIBRARIES="a.so;b.so" -P no_exit_handlers.cmake
# Fails when one of the libraries registers a C++ exit handler: a static with a destructor (__cxa_atexit) or a
# thread-local one (__cxa_thread_atexit). The first would be destroyed by the exit handlers before the library's
# unload hook runs, when a host leaves main without unloading it; the second keeps the library from being unloaded
# while a thread that touched it lives.
foreach(library ${LIBRARIES})
  execute_process(COMMAND ${NM} -D --undefined-only ${library} OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${NM} could not read ${library}")
  endif()
  string(REGEX MATCHALL "__cxa_(thread_)?atexit" handlers "${symbols}")
  if(handlers)
    message(FATAL_ERROR "${library} registers exit handlers (${handlers}): a process-wide object with a destructor "
                        "must be constant-initialised without one, or never destroyed and emptied by an unload step")
  endif()
endforeach()
