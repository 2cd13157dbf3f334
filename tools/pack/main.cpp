// wrenhold-pack: the content packer.
//   wrenhold-pack build SOURCE --version V --server DIR [--builtin DIR] [--key PRIVATE.pem]
//   wrenhold-pack keygen PRIVATE.pem PUBLIC.txt

#include <cstdio>
#include <string>

#include "tools/pack/Packer.h"
#include "tools/pack/Signing.h"

namespace {

// Exit status 2 marks a wrong command line; Fail returns 1 for a command that was understood but
// did not succeed.
int Usage() {
  std::fprintf(stderr,
               "usage: wrenhold-pack build SOURCE --version V --server DIR [--builtin DIR] "
               "[--key PRIVATE.pem]\n"
               "       wrenhold-pack keygen PRIVATE.pem PUBLIC.txt\n");
  return 2;
}

int Fail(const std::string& error) {
  std::fprintf(stderr, "wrenhold-pack: %s\n", error.c_str());
  return 1;
}

// Options are read as name and value pairs after the source folder in argv[2]. With `build src
// --version 5 --server out`, argc is 7 and the loop sees names at 3 and 5. A name without a value
// or an unknown name ends in the usage text; a repeated option keeps its last value.
int BuildCommand(int argc, char** argv) {
  if (argc < 3) return Usage();
  pack::BuildOptions options;
  for (int i = 3; i < argc; ++i) {
    std::string arg = argv[i];
    if (i + 1 >= argc) return Usage();
    std::string value = argv[++i];
    if (arg == "--version")
      options.version = value;
    else if (arg == "--server")
      options.serverDir = value;
    else if (arg == "--builtin")
      options.builtinDir = value;
    else if (arg == "--key")
      options.keyFile = value;
    else
      return Usage();
  }
  // An empty value counts as missing here. The other two options may stay empty.
  if (options.version.empty() || options.serverDir.empty()) return Usage();
  auto sources = pack::LoadSources(argv[2]);
  if (!sources.ok()) return Fail(sources.error);
  pack::BuildResult result = pack::Build(sources.value, options);
  if (!result.ok()) return Fail(result.error);
  std::printf("version %s: %zu packages, catalogue %s\n", options.version.c_str(),
              result.catalogue.assets.size(), result.catalogueFile.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  std::string command = argv[1];
  if (command == "build") return BuildCommand(argc, argv);
  // A keygen with any other number of arguments falls through to the usage text.
  if (command == "keygen" && argc == 4) {
    std::string error;
    if (!pack::WriteKeyPair(argv[2], argv[3], error)) return Fail(error);
    return 0;
  }
  return Usage();
}
