#include "components/folder_nodes.h"

#include "base/text.h"

namespace components {

std::string FolderNodePath(TFolderNodeKind kind, const std::string& path) {
  switch (kind) {
    case nkFolder:
    case nkDesktop:
      break;
    case nkNetwork:
    case nkRecycleBin:
    case nkMyComputer:
    case nkNetworkComputer:
    case nkNone:
      return std::string();
  }
  if (path.size() == 1 || path.size() == 2) return path + "\\";
  return path;
}

namespace {

bool GoesFirst(TFolderNodeKind kind) {
  return kind == nkNetwork || kind == nkRecycleBin || kind == nkMyComputer;
}

}  // namespace

int CompareFolderNodes(TFolderNodeKind kind1, const std::string& text1, TFolderNodeKind kind2,
                       const std::string& text2) {
  // Two special roots keep their order: answering "less" both ways
  // would leave the sort's result to chance.
  if (GoesFirst(kind1)) return GoesFirst(kind2) ? 0 : -1;
  if (GoesFirst(kind2)) return 1;
  return base::CompareText(text1, text2);
}

std::string FolderNodeText(const std::string& name, TDisplayMode mode) {
  switch (mode) {
    case TDisplayMode::dmUppercase:
      return base::AnsiUpperCase(name);
    case TDisplayMode::dmLowercase:
      return base::AnsiLowerCase(name);
    case TDisplayMode::dmAsis:
      break;
  }
  return name;
}

std::vector<std::string> FolderPathSegments(const std::string& path, const std::string& desktopPath) {
  std::string rest = base::AnsiLowerCase(path);
  if (rest.size() < 3) return {};
  if (rest.back() == '\\') rest.pop_back();
  const std::string desktop = base::AnsiLowerCase(desktopPath);
  std::vector<std::string> segments;
  while (!rest.empty()) {
    std::string segment;
    if (rest == desktop) {
      segment = rest;
    } else {
      size_t cut = rest.find_last_of("\\:");
      segment = cut == std::string::npos ? rest : rest.substr(cut + 1);
      if (segment.empty()) segment = rest;
    }
    segments.insert(segments.begin(), segment);
    // The segment and the separator before it.
    const size_t drop = segment.size() + 1;
    rest.resize(rest.size() > drop ? rest.size() - drop : 0);
  }
  return segments;
}

bool IsDriveRootPath(const std::string& path) {
  if (path.size() != 2 && path.size() != 3) return false;
  const char c = path[0];
  const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  return letter && path[1] == ':' && (path.size() == 2 || path[2] == '\\');
}

}  // namespace components
