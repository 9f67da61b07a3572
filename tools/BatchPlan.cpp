#include "BatchPlan.h"

#include <string>
#include <unordered_map>
#include <unordered_set>

#include "convert/OutputName.h"

namespace fs = std::filesystem;

namespace {

// Gives one key for every spelling of the same folder entry ("out/a.bmp", "out/x/../a.bmp",
// a link to "out"). The last part is kept as it is: a link of that name is replaced, not
// written through. Folders are resolved once each, as a batch mostly shares a few.
class EntryKeys {
  public:
    std::string Of(const fs::path& folder, const fs::path& name) {
        auto [resolved, added] = folders_.try_emplace(folder.native());
        if (added) {
            std::error_code error;
            resolved->second = fs::weakly_canonical(folder.empty() ? fs::path(".") : folder, error);
            if (error) {
                resolved->second = folder.lexically_normal();
            }
        }
        return (resolved->second / name).native();
    }

  private:
    std::unordered_map<std::string, fs::path> folders_;
};

}  // namespace

BatchPlan PlanBatch(const std::vector<fs::path>& files,
                    const std::optional<fs::path>& outputFolder) {
    EntryKeys keys;
    std::unordered_set<std::string> inputs;
    for (const fs::path& file : files) {
        inputs.insert(keys.Of(file.parent_path(), file.filename()));
    }

    BatchPlan plan;
    std::unordered_map<std::string, std::size_t> groupOf;
    for (const fs::path& file : files) {
        const fs::path folder = outputFolder ? *outputFolder : file.parent_path();
        const fs::path name = BmpFileName(file.filename().native());
        std::string key = keys.Of(folder, name);
        const bool replacesInput = inputs.contains(key);
        const auto [group, added] = groupOf.try_emplace(std::move(key), plan.groups.size());
        if (added) {
            plan.groups.emplace_back();
        }
        plan.groups[group->second].push_back(plan.entries.size());
        plan.entries.push_back({file, folder / name, replacesInput});
    }
    return plan;
}
