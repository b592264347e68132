# cmake -DIN=allophones.txt -DOUT=allophone_table_text.cpp -P embed_table.cmake
file(READ ${IN} table)
string(FIND "${table}" ")table\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${IN} holds the text )table\" and cannot be embedded")
endif()
file(WRITE ${OUT}.new "// Made by the build from ${IN}.\n#include \"voice/allophone_table_text.h\"\n\n"
     "namespace tellora::voice {\n\nconst char kAllophoneTableText[] = R\"table(${table})table\";\n\n"
     "}  // namespace tellora::voice\n")
file(COPY_FILE ${OUT}.new ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.new)
