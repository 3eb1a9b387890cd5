#include "platform/host/serve/PictureCache.hpp"

namespace platform::host::serve {

std::shared_ptr<const StoredPicture> PictureCache::find(const PictureKey& key) {
    auto it = byKey_.find(key);
    if (it == byKey_.end()) return nullptr;
    order_.splice(order_.begin(), order_, it->second.position);
    return it->second.stored;
}

std::shared_ptr<const StoredPicture> PictureCache::findId(std::uint64_t id) const {
    auto found = byId_.find(id);
    if (found == byId_.end()) return nullptr;
    return byKey_.at(found->second).stored;
}

void PictureCache::insert(std::shared_ptr<const StoredPicture> stored) {
    const PictureKey& key = stored->key;
    if (auto it = byKey_.find(key); it != byKey_.end()) erase(it);
    order_.push_front(key);
    byId_.emplace(stored->id, key);
    bytes_ += stored->picture.bytes.size();
    byKey_.emplace(key, Slot{std::move(stored), order_.begin()});
    while (bytes_ > maximumBytes_ && order_.size() > 1) erase(byKey_.find(order_.back()));
}

void PictureCache::dropOlderThan(const std::string& kind, std::uint64_t generation) {
    for (auto it = byKey_.begin(); it != byKey_.end();) {
        auto next = std::next(it);
        if (it->first.kind == kind && it->first.generation < generation) erase(it);
        it = next;
    }
}

void PictureCache::erase(std::map<PictureKey, Slot>::iterator it) {
    bytes_ -= it->second.stored->picture.bytes.size();
    byId_.erase(it->second.stored->id);
    order_.erase(it->second.position);
    byKey_.erase(it);
}

}  // namespace platform::host::serve
