#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/PlayerBoot.h"

namespace player {

struct PlayerOptions {
  bool window = false;  // an SDL2 window instead of the offscreen screen
  int width = 1334;
  int height = 750;
  int frames = -1;           // stop after this many frames (-1: until quit)
  std::string screenshot;    // PNG of the last frame
  std::string outDir;        // persistent and cache under one folder (default: the user's folders)
  std::string dataDir;       // read-only data folder (built-in packages)
  std::string pipeline;      // render pipeline settings (JSON); default: the shared folder's
  bool sampleScene = false;  // render the sample scene instead of the start-up
  std::string settings;      // player settings (JSON) naming real servers: no demo server
  std::string content;       // packed demo content, laid out as the shared folder
  bool autoClick = false;    // demo: choose the first entry and confirm the size dialog
  std::string screenshots;   // demo: save each start-up screen as PNG here
  bool debugWindow = false;  // open the debug window once the boot has made its bridge
};

// The persistent and cache folders of this run: under --out when given, else the user's data
// and cache folders ("wrenhold", the demo "wrenhold-demo" apart from the game's data).
std::optional<host::PlayerFolders> ChooseFolders(const PlayerOptions& options, bool demo,
                                                 std::string& error);
// The player's own files, found from its executable: "share/wrenhold" beside the executable's
// folder, installed or in the build folder (laid out the same way). It holds the render
// settings (render/), the built-in packages (builtin/) and the demo content (www/, the demo
// server's root; clientpzdata.json; keys/dev_public.txt).
std::string SharedFolder();
// The read-only data folder: --data, else "<out>/data" with --out, else the shared folder's
// built-in packages.
std::string ReadOnlyFolder(const PlayerOptions& options);
// The demo's packed content: --content, else the shared folder.
std::string DemoContentFolder(const PlayerOptions& options);
// The render pipeline's settings: --pipeline, else the shared folder's render/pipeline.json.
std::string PipelineSettingsFile(const PlayerOptions& options);

// Parses the command line; on a bad option returns nothing and fills `error`.
std::optional<PlayerOptions> ParseOptions(const std::vector<std::string>& args, std::string& error);
std::string Usage();

// Starts the player anew, as this process with the command line it was started with (the
// channel SDK's restart commands). Returns only when that fails: exit status 1, the error on
// stderr.
int RestartWithSameArguments(char** argv);

}  // namespace player
