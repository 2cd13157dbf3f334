# Encodes a data table from its protobuf text form:
#   cmake -DPROTOC=protoc -DROOT=src -DPROTO=resources/X.proto -DMESSAGE=pkg.Msg -DIN=t.txtpb
#         -DOUT=t.bytes -P EncodeTable.cmake
get_filename_component(dir "${OUT}" DIRECTORY)
file(MAKE_DIRECTORY "${dir}")
execute_process(
  COMMAND "${PROTOC}" --encode=${MESSAGE} -I${ROOT} ${ROOT}/${PROTO}
  INPUT_FILE "${IN}"
  OUTPUT_FILE "${OUT}.part"
  ERROR_VARIABLE error
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE "${OUT}.part")
  message(FATAL_ERROR "${IN}: ${error}")
endif()
file(RENAME "${OUT}.part" "${OUT}")
