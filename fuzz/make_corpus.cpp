// Writes the fuzz targets' seed corpora from the shipped assets:
//   fuzz_corpus <assets dir> <output dir>
// Each level file, script and asset goes to the target that reads its kind;
// every field value set in a scene or prefab becomes a field-values seed.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>

namespace fs = std::filesystem;

namespace {

// The file name is a hash of the text, so equal seeds land in one file: a field set to the same
// value in ten scenes gives one seed.
void Seed(const fs::path& out, const std::string& target, const std::string& text) {
  fs::create_directories(out / target);
  char name[32];
  std::snprintf(name, sizeof name, "%016zx", std::hash<std::string>{}(text));
  std::ofstream(out / target / name, std::ios::binary) << text;
}

// A file that cannot be opened reads as an empty string, which main then drops because it does not
// parse to an object.
std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The document must have an "objects" key, since indexing a const json by a missing key is
// undefined; main checks for it first.
void SeedFieldValues(const fs::path& out, const nlohmann::json& doc) {
  for (const auto& object : doc["objects"]) {
    if (!object.is_object() || !object.contains("components")) continue;
    for (const auto& component : object["components"]) {
      if (!component.contains("type") || !component.contains("fields")) continue;
      const std::string type = component["type"].get<std::string>();
      for (const auto& [field, value] : component["fields"].items())
        Seed(out, "field_values", type + "." + field + "\n" + value.dump());
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: fuzz_corpus <assets dir> <output dir>\n");
    return 2;
  }
  const fs::path assets = argv[1], out = argv[2];
  int seeds = 0;
  for (const auto& entry : fs::recursive_directory_iterator(assets)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
    const std::string text = Slurp(entry.path());
    // With exceptions off, malformed text yields a discarded value, which fails the is_object
    // test.
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (!doc.is_object()) continue;
    const std::string rel = entry.path().lexically_relative(assets).generic_string();
    const bool inPrefabs = rel.find("prefabs/") != std::string::npos;
    // Keys in the document are tried before folder names, so a file with "objects" counts as a
    // scene or prefab wherever it lies.
    if (doc.contains("objects")) {
      Seed(out, inPrefabs ? "prefab" : "scene", text);
      SeedFieldValues(out, doc);
    } else if (doc.contains("scenes")) {
      Seed(out, "build_list", text);
    } else if (doc.contains("events")) {
      Seed(out, "script", text);
    } else if (rel.rfind("animators/", 0) == 0) {
      Seed(out, "animator", text);
    } else if (rel.rfind("materials/", 0) == 0) {
      Seed(out, "material", text);
    } else if (rel.rfind("rigs/", 0) == 0) {
      Seed(out, "rig", text);
    } else {
      continue;
    }
    ++seeds;
  }
  // Saves are not shipped; these are what the game writes.
  Seed(out, "save", R"({"ints": {}, "floats": {}})");
  Seed(out, "save",
       "{\n  \"floats\": {\n    \"Gold\": 51.0\n  },\n  \"ints\": {\n    \"Haptics\": 1,\n    \"Level\": 3,\n"
       "    \"LevelShow\": 7,\n    \"Skin\": 2,\n    \"SkinBought2\": 1\n  }\n}\n");
  // The largest 32-bit level, and non-finite amounts as strings because JSON numbers cannot
  // express them.
  Seed(out, "save", R"({"ints": {"Level": 2147483647}, "floats": {"Gold": "Infinity", "Spent": "NaN"}})");
  std::printf("fuzz_corpus: %d asset seeds in %s\n", seeds, out.string().c_str());
  // Only asset files count here, so the hand-written saves cannot hide an assets directory in
  // which nothing was recognised.
  return seeds > 0 ? 0 : 1;
}
