# Makes the development signing key pair once: cmake -DPACK=exe -DDIR=dir -P KeyPair.cmake
# An existing pair is kept (the packer never replaces a key file either).
if(EXISTS "${DIR}/dev_private.pem" AND EXISTS "${DIR}/dev_public.txt")
  return()
endif()
file(MAKE_DIRECTORY "${DIR}")
execute_process(COMMAND "${PACK}" keygen "${DIR}/dev_private.pem" "${DIR}/dev_public.txt"
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "wrenhold-pack keygen failed in ${DIR}")
endif()
