// make-sample-container: writes a sample app-group container, as the host app would fill it,
// into the folder given on the command line. Every byte is the same on every run.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "examples/generator/Encode.hpp"
#include "examples/generator/Pictures.hpp"
#include "platform/foundation/OutputFolder.hpp"

namespace {

struct SampleCountry {
    const char* name;
    const char* flagName;
    const char* continent;
    examples::GeoPoint capital;
};

// In the order the host app lists them; "United Kingdom", "United Arab Emirates" and
// "United States" are the names the countries widget shortens.
const std::vector<SampleCountry> countries = {
    {"France", "fr", "Europe", {2.35, 48.86}},
    {"Japan", "jp", "Asia", {139.69, 35.69}},
    {"Italy", "it", "Europe", {12.50, 41.90}},
    {"United Kingdom", "gb", "Europe", {-0.13, 51.51}},
    {"Germany", "de", "Europe", {13.40, 52.52}},
    {"Sweden", "se", "Europe", {18.07, 59.33}},
    {"Greece", "gr", "Europe", {23.73, 37.98}},
    {"Thailand", "th", "Asia", {100.50, 13.76}},
    {"United Arab Emirates", "ae", "Asia", {54.37, 24.45}},
    {"Brazil", "br", "South America", {-47.88, -15.79}},
    {"Ireland", "ie", "Europe", {-6.26, 53.35}},
    {"Iceland", "is", "Europe", {-21.94, 64.15}},
    {"United States", "us", "North America", {-77.04, 38.91}},
    {"Austria", "at", "Europe", {16.37, 48.21}},
};

const std::vector<std::string> visitedStates = {
    "California", "Nevada",   "Arizona",   "Utah",      "Colorado", "New Mexico",    "Texas",
    "Louisiana",  "Florida",  "Georgia",   "New York",  "Massachusetts", "Washington", "Oregon",
    "Illinois",   "Tennessee", "Hawaii",   "Alaska",    "Pennsylvania",  "Virginia",
};

const char* const title = "My Travels";
const char* const memoryTitle = "Evening at the old harbour";
const char* const memoryText =
    "We walked down to the harbour just before sunset and watched the fishing boats come in. "
    "The sea turned gold, then pink, then deep blue, and nobody wanted to leave.";

constexpr int photoQuality = 72;

// As the app must: each file replaced whole, by a rename, so a widget never reads half of it.
void writeFile(const platform::foundation::OutputFolder& folder, const std::string& name, const std::string& bytes) {
    std::string error;
    if (!folder.replace(name, bytes, error)) throw std::runtime_error(error);
    std::printf("%-11s %8zu bytes\n", name.c_str(), bytes.size());
}

std::string imageList(const std::vector<std::string>& encodedImages) {
    std::vector<std::string> texts;
    for (const std::string& bytes : encodedImages) texts.push_back(examples::base64(bytes));
    return examples::jsonStringList(texts);
}

void writeContainer(const std::filesystem::path& path) {
    std::string reason;
    const auto folder = platform::foundation::OutputFolder::open(path, reason);
    if (!folder) throw std::runtime_error("cannot make the folder " + path.string() + ": " + reason);

    std::vector<std::string> names, continents, flags;
    std::vector<std::pair<std::string, std::string>> pairs;
    std::vector<examples::GeoPoint> capitals;
    for (const SampleCountry& c : countries) {
        names.emplace_back(c.name);
        pairs.emplace_back(c.name, c.flagName);
        flags.push_back(examples::pngBytes(examples::drawFlag(c.flagName)));
        capitals.push_back(c.capital);
        if (std::find(continents.begin(), continents.end(), c.continent) == continents.end())
            continents.emplace_back(c.continent);
    }

    writeFile(*folder, "data1.txt", title);
    writeFile(*folder, "data2.txt", examples::jsonStringList(names));
    writeFile(*folder, "data3.txt", examples::jsonStringList(continents));
    writeFile(*folder, "data4.txt", examples::jsonPairList(pairs));
    writeFile(*folder, "data6.txt", imageList(flags));
    writeFile(*folder, "data7.txt", imageList({examples::pngBytes(examples::drawWorldMap(continents, capitals))}));
    writeFile(*folder, "data8.txt", memoryTitle);
    writeFile(*folder, "data9.txt", memoryText);
    for (int i = 0; i < examples::landscapeCount; ++i)
        writeFile(*folder, "data" + std::to_string(10 + i) + ".txt",
                  imageList({examples::jpegBytes(examples::drawLandscape(i), photoQuality)}));
    writeFile(*folder, "data13.txt", examples::jsonStringList(visitedStates));
    writeFile(*folder, "data14.txt", imageList({examples::pngBytes(examples::drawUsMap(visitedStates))}));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-sample-container <container folder>\n");
        return 2;
    }
    try {
        writeContainer(argv[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make-sample-container: %s\n", e.what());
        return 1;
    }
    return 0;
}
