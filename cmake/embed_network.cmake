# Turns a network file into a C++ source holding its bytes, at build time:
#   cmake -DINPUT=nets/kestrova-....nnue -DOUTPUT=builtin_network.cpp -DNAME=kestrova-....nnue -P embed_network.cmake
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
# Lines of 32 bytes (160 characters), so that compilers and editors cope.
string(REGEX REPLACE "((0x..,){32})" "\\1\n" bytes "${bytes}")
file(WRITE "${OUTPUT}.tmp"
  "// Generated from ${NAME} by cmake/embed_network.cmake; do not edit.\n"
  "#include \"nnue/builtin_network.h\"\n\n"
  "namespace kestrova::nnue {\n\n"
  "const unsigned char builtInNetworkBytes[] = {\n${bytes}\n};\n"
  "const std::size_t builtInNetworkSize = ${size};\n"
  "const char builtInNetworkName[] = \"${NAME}\";\n\n"
  "}  // namespace kestrova::nnue\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
