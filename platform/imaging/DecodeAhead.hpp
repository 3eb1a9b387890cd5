// Pictures a drawing is about to need, decoded side by side before it asks for them.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/foundation/Workers.hpp"
#include "platform/imaging/Image.hpp"

namespace platform::imaging {

/// One picture at the size, in device pixels, that it will be drawn at.
struct PixelRequest {
    Image image;
    int width = 0;
    int height = 0;
};

/// What decodes running at once in the process may hold together (encoded bytes, the
/// libraries' working memory, the pixels made), so that a widget process stays within its
/// memory however many pictures it draws, and however many drawings are painted at once:
/// three 12-megapixel camera photos read from their text, at the sizes a widget shows them
/// (each holds a part of its bytes, the library's rows and its pixels), fit side by side.
inline constexpr std::size_t decodeAheadBudget = std::size_t{6} << 20;

/// Decodes the requested pictures at their sizes on several threads (the calling one among
/// them) and returns when all are done, so that each picture's next `pixels` call at that
/// size finds them made. Pictures already made, empty ones, repeats of a picture (its first
/// size counts: a picture keeps one size) and sizes `pixels` refuses are left out; a lone
/// picture is left to its drawing. Decodes start largest first while the bytes that all
/// decodes ahead in the process hold together stay within `budget`; one alone may exceed it,
/// as it would when drawn.
/// Hands back the pixels of each request (nothing for those left out): while they are held,
/// the pictures find them at those sizes whatever else is drawn meanwhile.
std::vector<std::shared_ptr<const PixelBuffer>> decodeAhead(const std::vector<PixelRequest>& requests,
                                                            std::size_t budget = decodeAheadBudget);

/// As `decodeAhead`, on worker threads, without waiting: for pictures wanted soon but not yet.
/// A lone picture is decoded too. Each picture keeps the size made for its next `pixels` call
/// (a drawing that asks while it is being made waits for it). The result is done when all are;
/// dropping it waits for them. Decoded here and now when no thread is to be had.
foundation::Joined<void> decodeAheadLater(std::vector<PixelRequest> requests, std::size_t budget = decodeAheadBudget);

/// As `decodeAheadLater`, holding what it makes: the result (the pixels of each request, as
/// `decodeAhead` gives them) keeps them at their sizes until it is dropped, whatever asks for
/// the same pictures at other sizes meanwhile. Nothing is decoded ahead when no thread is to
/// be had.
foundation::Joined<std::vector<std::shared_ptr<const PixelBuffer>>> decodeAheadHeld(
    std::vector<PixelRequest> requests, std::size_t budget = decodeAheadBudget);

}  // namespace platform::imaging
