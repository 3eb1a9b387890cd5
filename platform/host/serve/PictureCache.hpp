// Drawn pictures by what they show, so several pages and switches back and forth draw each
// picture once; bounded in bytes, and a widget's pictures go when a newer request makes them stale.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>

#include "platform/host/serve/Drawing.hpp"

namespace platform::host::serve {

/// Everything a picture depends on: where it is shown (home or lock screen, the gallery, the
/// phones around them), the widget, its family, the request and entry it shows, and the look.
struct PictureKey {
    std::string place;   ///< "screen", "gallery" or "backdrop"
    std::string kind;    ///< the widget's kind; empty for the backdrop
    std::string family;
    std::uint64_t generation = 0;  ///< the widget's timeline request whose state it shows
    std::int64_t entryDate = 0;
    std::string look;    ///< system version, appearance, device and format
    std::string extra;   ///< the backdrop's clock and layout

    auto operator<=>(const PictureKey&) const = default;
};

struct StoredPicture {
    std::uint64_t id = 0;
    PictureKey key;
    Picture picture;
};

class PictureCache {
public:
    explicit PictureCache(std::size_t maximumBytes) : maximumBytes_(maximumBytes) {}

    std::shared_ptr<const StoredPicture> find(const PictureKey& key);
    std::shared_ptr<const StoredPicture> findId(std::uint64_t id) const;
    /// Stores a picture; the least recently used ones go while the cache holds more than its
    /// bytes (never the one just stored).
    void insert(std::shared_ptr<const StoredPicture> stored);
    /// Drops the widget's pictures from requests before `generation`.
    void dropOlderThan(const std::string& kind, std::uint64_t generation);

    std::size_t bytes() const { return bytes_; }
    std::size_t size() const { return byKey_.size(); }

private:
    using Order = std::list<PictureKey>;  ///< most recently used first
    struct Slot {
        std::shared_ptr<const StoredPicture> stored;
        Order::iterator position;
    };
    void erase(std::map<PictureKey, Slot>::iterator it);

    std::size_t maximumBytes_;
    std::size_t bytes_ = 0;
    std::map<PictureKey, Slot> byKey_;
    std::map<std::uint64_t, PictureKey> byId_;
    Order order_;
};

}  // namespace platform::host::serve
