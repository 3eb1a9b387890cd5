// A measurer with round numbers: every character advances `advance` points whatever the font, a
// line is `lineHeight` tall, "\n" ends a line, words wrap at spaces and a word wider than the line
// breaks between characters. A symbol named "<w>x<h>" has that size; any other symbol is a square
// of the font size.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/toolkit/layout/TextMeasurer.hpp"

namespace platform::toolkit::testing {

class FakeTextMeasurer final : public TextMeasurer {
public:
    double advance = 10;
    double lineHeight = 20;

    std::vector<std::string> lines(const std::string& text, std::optional<double> width) const {
        std::vector<std::string> out;
        for (std::size_t start = 0;;) {
            const std::size_t end = text.find('\n', start);
            const auto paragraph = wrapped(text.substr(start, end - start), width);
            out.insert(out.end(), paragraph.begin(), paragraph.end());
            if (end == std::string::npos) return out;
            start = end + 1;
        }
    }

    std::vector<std::string> wrapped(const std::string& text, std::optional<double> width) const {
        const std::size_t perLine =
            width ? std::max<std::size_t>(1, std::size_t(std::floor(*width / advance + 1e-9))) : std::string::npos;
        std::vector<std::string> out;
        std::string line;
        std::size_t pos = 0;
        while (pos <= text.size()) {
            std::size_t end = text.find(' ', pos);
            if (end == std::string::npos) end = text.size();
            std::string word = text.substr(pos, end - pos);
            while (word.size() > perLine) {  // a word longer than a line breaks anywhere
                if (!line.empty()) out.push_back(line), line.clear();
                out.push_back(word.substr(0, perLine));
                word = word.substr(perLine);
            }
            if (line.empty()) line = word;
            else if (line.size() + 1 + word.size() <= perLine) line += " " + word;
            else out.push_back(line), line = word;
            pos = end + 1;
        }
        out.push_back(line);
        return out;
    }

    TextMeasurement measure(const TextRun& run, std::optional<double> width,
                            std::optional<double> height) const override {
        std::vector<std::string> ls = lines(run.text, width);
        std::size_t shown = ls.size();
        if (run.lineLimit) shown = std::min<std::size_t>(shown, std::size_t(std::max(1, *run.lineLimit)));
        if (height) shown = std::min(shown, std::max<std::size_t>(1, std::size_t(std::floor(*height / lineHeight + 1e-9))));
        double widest = 0;
        for (std::size_t i = 0; i < shown; ++i) widest = std::max(widest, double(ls[i].size()) * advance);
        // A truncated text fills its last line up to the ellipsis.
        if (shown < ls.size() && width) widest = std::max(widest, *width);
        TextMeasurement m;
        m.size = {widest, double(shown) * lineHeight};
        m.lines = int(shown);
        m.firstBaseline = lineHeight * 0.8;
        m.lastBaseline = lineHeight * (double(shown) - 0.2);
        return m;
    }

    Size measureSymbol(const std::string& name, const ResolvedFont& font) const override {
        double w = 0, h = 0;
        if (std::sscanf(name.c_str(), "%lfx%lf", &w, &h) == 2) return {w, h};
        return {font.size, font.size};
    }
};

}  // namespace platform::toolkit::testing
