// Decoding speed of our inflate decoder next to zlib and libdeflate, in memory, on the same raw
// deflate streams. The HTML pages of python3-doc make four stream sets: each page its own stream
// (as in a book) and all pages concatenated as one stream, each made by libdeflate at level 9 and
// by zlib at level 6. Binary data (shared libraries cut into 1 MB streams, zlib level 6) makes a
// fifth. The streams are made once at start-up. At the end the throughput ratios ours/zlib and
// ours/libdeflate are printed for each set, from the median of the repetitions when
// --benchmark_repetitions is given (add --benchmark_enable_random_interleaving=true to interleave
// the decoders' runs, which evens out a busy machine).
//
// VELLUMARK_BENCH_HTML_DIR and VELLUMARK_BENCH_BINARY_DIR choose other folders.
#include "archive/inflate/inflate.h"

#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Builds sets of raw deflate streams and times three decoders over each set with Google Benchmark.
// Each set is built once, on first use, through a function-local static, and Decode receives the
// set's accessor as a function pointer, so the first run of a set pays for reading and compressing
// before its timed loop starts. Each iteration decodes every stream of the set into one shared
// buffer and checks the decoded total against the set's original byte count. RatioReporter gathers
// each benchmark's throughput while the library reports it, and main prints the ratio table from
// that after all benchmarks have run.
struct Stream {
    Bytes compressed;
    std::size_t originalSize;
};

// originalBytes is what every iteration's decoded total must equal and what bytes processed is
// computed from, compressedBytes feeds the ratio% counter, and largest sizes the shared output
// buffer.
struct Corpus {
    std::vector<Stream> streams;
    std::size_t originalBytes = 0;
    std::size_t compressedBytes = 0;
    std::size_t largest = 0;
};

// A file that cannot be opened gives an empty vector, not an error.
Bytes ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

enum class Encoder { Zlib6, Libdeflate9 };

Bytes DeflateRawLibdeflate(const std::uint8_t* data, std::size_t size) {
    // The compress bound gives a buffer the output always fits, so a result of 0 can only mean the
    // compressor failed.
    libdeflate_compressor* c = libdeflate_alloc_compressor(9);
    Bytes out(libdeflate_deflate_compress_bound(c, size));
    const std::size_t n = libdeflate_deflate_compress(c, data, size, out.data(), out.size());
    libdeflate_free_compressor(c);
    if (n == 0) {
        throw std::runtime_error("libdeflate compression failed");
    }
    out.resize(n);
    return out;
}

// Window bits of -15 make zlib write a raw deflate stream with no header or checksum, the same
// form libdeflate_deflate_compress writes and the decoders below read. Memory level 8 and the
// default strategy are zlib's usual choices at level 6.
Bytes DeflateRaw(const std::uint8_t* data, std::size_t size, Encoder encoder) {
    if (encoder == Encoder::Libdeflate9) {
        return DeflateRawLibdeflate(data, size);
    }
    z_stream z{};
    deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    // With a deflateBound-sized buffer and the whole input given at once, one Z_FINISH call
    // finishes the stream, so any result but Z_STREAM_END is treated as failure.
    Bytes out(deflateBound(&z, size));
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = static_cast<uInt>(size);
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    if (deflate(&z, Z_FINISH) != Z_STREAM_END) {
        throw std::runtime_error("deflate failed");
    }
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// The original size is kept with each stream so Decode can check the decoded length.
void Add(Corpus& corpus, const std::uint8_t* data, std::size_t size, Encoder encoder) {
    corpus.streams.push_back({DeflateRaw(data, size, encoder), size});
    corpus.originalBytes += size;
    corpus.compressedBytes += corpus.streams.back().compressed.size();
    corpus.largest = std::max(corpus.largest, size);
}

// An empty variable counts as unset and gives the fallback.
std::string Folder(const char* variable, const char* fallback) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0' ? value : fallback;
}

std::vector<Bytes> ReadPages() {
    const fs::path root = Folder("VELLUMARK_BENCH_HTML_DIR", "/usr/share/doc/python3-doc/html");
    std::vector<fs::path> files;
    std::error_code ec;
    // A directory error ends the walk quietly with whatever was found. A missing folder therefore
    // gives no pages, and Decode then reports the set as empty.
    for (fs::recursive_directory_iterator it(root, fs::directory_options::follow_directory_symlink, ec), end;
         !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file() && it->path().extension() == ".html") {
            files.push_back(it->path());
        }
    }
    // Sorting fixes the page order, so the concatenated stream has the same content on every run.
    std::sort(files.begin(), files.end());
    std::vector<Bytes> pages;
    pages.reserve(files.size());
    for (const auto& file : files) {
        pages.push_back(ReadFile(file));
    }
    return pages;
}

// The pages are read once and shared by all four page sets.
const std::vector<Bytes>& Pages() {
    static const std::vector<Bytes> pages = ReadPages();
    return pages;
}

Corpus EachPage(Encoder encoder) {
    Corpus corpus;
    for (const Bytes& page : Pages()) {
        Add(corpus, page.data(), page.size(), encoder);
    }
    return corpus;
}

Corpus AllPages(Encoder encoder) {
    Bytes all;
    for (const Bytes& page : Pages()) {
        all.insert(all.end(), page.begin(), page.end());
    }
    Corpus corpus;
    // With no pages no stream is added, so Decode skips the set with an error instead of timing an
    // empty stream.
    if (!all.empty()) {
        Add(corpus, all.data(), all.size(), encoder);
    }
    return corpus;
}

Corpus BinaryCorpus() {
    // Files are read until 64 MB is reached, then cut to 64 MB and split into 1 MB streams. For
    // example, 2.5 MB of libraries gives streams of 1, 1 and 0.5 MB, and 150 MB stops after the
    // file that crosses 64 MB and gives 64 streams.
    constexpr std::size_t kTotal = 64u << 20;
    constexpr std::size_t kPiece = 1u << 20;
    const fs::path root = Folder("VELLUMARK_BENCH_BINARY_DIR", "/usr/lib/x86_64-linux-gnu");
    std::vector<fs::path> files;
    std::error_code ec;
    for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        // Looking for ".so" anywhere in the name also takes versioned names such as libz.so.1.
        // Links are skipped, so a library is read only under its real name.
        if (it->is_regular_file() && !it->is_symlink() &&
            it->path().string().find(".so") != std::string::npos) {
            files.push_back(it->path());
        }
    }
    std::sort(files.begin(), files.end());
    Bytes all;
    for (const auto& file : files) {
        if (all.size() >= kTotal) {
            break;
        }
        const Bytes content = ReadFile(file);
        all.insert(all.end(), content.begin(), content.end());
    }
    all.resize(std::min(all.size(), kTotal));
    Corpus corpus;
    for (std::size_t at = 0; at < all.size(); at += kPiece) {
        Add(corpus, all.data() + at, std::min(kPiece, all.size() - at), Encoder::Zlib6);
    }
    return corpus;
}

const Corpus& PagesZlib6() {
    static const Corpus corpus = EachPage(Encoder::Zlib6);
    return corpus;
}
const Corpus& PagesLibdeflate9() {
    static const Corpus corpus = EachPage(Encoder::Libdeflate9);
    return corpus;
}
const Corpus& AllZlib6() {
    static const Corpus corpus = AllPages(Encoder::Zlib6);
    return corpus;
}
const Corpus& AllLibdeflate9() {
    static const Corpus corpus = AllPages(Encoder::Libdeflate9);
    return corpus;
}
const Corpus& Binary() {
    static const Corpus corpus = BinaryCorpus();
    return corpus;
}

// Hands the stream out in pieces of whatever size the decoder asks for and returns 0 once it is
// used up. It holds a reference, so the stream must outlive it.
class SpanInput : public vellumark::archive::CompressedInput {
public:
    explicit SpanInput(const Bytes& data) : data_(data) {}
    std::size_t Read(std::uint8_t* buf, std::size_t n) override {
        n = std::min(n, data_.size() - at_);
        std::memcpy(buf, data_.data() + at_, n);
        at_ += n;
        return n;
    }

private:
    const Bytes& data_;
    std::size_t at_ = 0;
};

// Copies what it is given into a buffer, as a file write would copy it into the page cache.
class BufferOutput : public vellumark::archive::DecodedOutput {
public:
    explicit BufferOutput(Bytes& buffer) : buffer_(buffer) {}
    // Throws if the decoder writes past the buffer. size_ counts the bytes written and is what
    // InflateOurs returns.
    void Write(const std::uint8_t* data, std::size_t n) override {
        if (size_ + n > buffer_.size()) {
            throw std::runtime_error("more output than expected");
        }
        std::memcpy(buffer_.data() + size_, data, n);
        size_ += n;
    }
    std::size_t size_ = 0;

private:
    Bytes& buffer_;
};

std::size_t InflateOurs(const Stream& s, Bytes& out) {
    SpanInput in(s.compressed);
    BufferOutput sink(out);
    // The stream length goes to the decoder as a 32-bit count.
    if (vellumark::archive::InflateEntry(in, static_cast<std::uint32_t>(s.compressed.size()), sink) !=
        vellumark::archive::InflateResult::Complete) {
        throw std::runtime_error("our decoder failed");
    }
    return sink.size_;
}

std::size_t InflateZlib(const Stream& s, Bytes& out) {
    z_stream z{};
    inflateInit2(&z, -15);
    z.next_in = const_cast<Bytef*>(s.compressed.data());
    z.avail_in = static_cast<uInt>(s.compressed.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    // The whole input and an output buffer larger than any original make one Z_FINISH call enough.
    // total_out is read before inflateEnd releases the stream.
    const int rc = inflate(&z, Z_FINISH);
    const std::size_t n = z.total_out;
    inflateEnd(&z);
    if (rc != Z_STREAM_END) {
        throw std::runtime_error("zlib failed");
    }
    return n;
}

std::size_t InflateLibdeflate(libdeflate_decompressor* d, const Stream& s, Bytes& out) {
    std::size_t n = 0;
    // The last argument receives the decoded length; without it libdeflate would insist the output
    // fill the buffer exactly.
    if (libdeflate_deflate_decompress(d, s.compressed.data(), s.compressed.size(), out.data(), out.size(),
                                      &n) != LIBDEFLATE_SUCCESS) {
        throw std::runtime_error("libdeflate failed");
    }
    return n;
}

enum class Decoder { Ours, Zlib, Libdeflate };

void Decode(benchmark::State& state, const Corpus& (*corpusOf)(), Decoder decoder) {
    const Corpus& corpus = corpusOf();
    if (corpus.streams.empty()) {
        state.SkipWithError("corpus is empty (folder missing?)");
        return;
    }
    // Sized a little beyond the largest original, so every stream of the set decodes into the same
    // buffer.
    Bytes out(corpus.largest + 64);
    // Allocated whatever the decoder, outside the timed loop, and reused for every stream and
    // iteration.
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    for (auto _ : state) {
        std::size_t total = 0;
        for (const Stream& s : corpus.streams) {
            switch (decoder) {
            case Decoder::Ours:
                total += InflateOurs(s, out);
                break;
            case Decoder::Zlib:
                total += InflateZlib(s, out);
                break;
            case Decoder::Libdeflate:
                total += InflateLibdeflate(d, s, out);
                break;
            }
            // Keeps the compiler from treating the decoded bytes as unused.
            benchmark::DoNotOptimize(out.data());
        }
        // A wrong total ends the benchmark as an error, and RatioReporter then ignores its runs.
        if (total != corpus.originalBytes) {
            state.SkipWithError("decoded size differs from the original");
            break;
        }
    }
    libdeflate_free_decompressor(d);
    // The library turns this into the bytes_per_second counter that RatioReporter reads. ratio% is
    // compressed over original, so 25 MB from 100 MB shows 25.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * corpus.originalBytes));
    state.counters["streams"] = static_cast<double>(corpus.streams.size());
    state.counters["ratio%"] =
        100.0 * static_cast<double>(corpus.compressedBytes) / static_cast<double>(corpus.originalBytes);
}

// Names take the form Decode/<set>_<decoder>, which Median rebuilds from the set list in
// PrintRatios. Renaming a set here without changing that list drops its row.
BENCHMARK_CAPTURE(Decode, pages_zlib6_ours, PagesZlib6, Decoder::Ours)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Decode, pages_zlib6_zlib, PagesZlib6, Decoder::Zlib)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Decode, pages_zlib6_libdeflate, PagesZlib6, Decoder::Libdeflate)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Decode, pages_libdeflate9_ours, PagesLibdeflate9, Decoder::Ours)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Decode, pages_libdeflate9_zlib, PagesLibdeflate9, Decoder::Zlib)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Decode, pages_libdeflate9_libdeflate, PagesLibdeflate9, Decoder::Libdeflate)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Decode, all_zlib6_ours, AllZlib6, Decoder::Ours)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Decode, all_zlib6_zlib, AllZlib6, Decoder::Zlib)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Decode, all_zlib6_libdeflate, AllZlib6, Decoder::Libdeflate)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Decode, all_libdeflate9_ours, AllLibdeflate9, Decoder::Ours)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Decode, all_libdeflate9_zlib, AllLibdeflate9, Decoder::Zlib)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Decode, all_libdeflate9_libdeflate, AllLibdeflate9, Decoder::Libdeflate)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Decode, binary_ours, Binary, Decoder::Ours)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Decode, binary_zlib, Binary, Decoder::Zlib)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Decode, binary_libdeflate, Binary, Decoder::Libdeflate)->Unit(benchmark::kMillisecond);

// Prints the usual console report and keeps each run's throughput for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const auto it = run.counters.find("bytes_per_second");
            if (run.error_occurred || it == run.counters.end()) {
                continue;
            }
            // The function name leaves out the suffixes of repetitions and aggregates.
            const std::string name = run.run_name.function_name;
            // Each repetition arrives as an iteration run. With --benchmark_repetitions the
            // library also sends aggregates, of which only the median is kept.
            if (run.run_type == Run::RT_Iteration) {
                throughput_[name].push_back(it->second.value);
            } else if (run.aggregate_name == "median") {
                medians_[name] = it->second.value;
            }
        }
    }

    // Throughputs are in bytes per second and are divided by 1e6 for MB/s. A set's row is printed
    // only when all three decoders have a positive throughput, so skipped or filtered-out sets
    // leave no row.
    void PrintRatios() const {
        std::printf("\n%-18s %10s %10s %10s %10s %13s\n", "streams", "ours MB/s", "zlib MB/s", "libdefl MB/s",
                    "ours/zlib", "ours/libdefl");
        for (const char* set :
             {"pages_zlib6", "pages_libdeflate9", "all_zlib6", "all_libdeflate9", "binary"}) {
            const double ours = Median(set, "ours"), zlib = Median(set, "zlib"),
                         libdeflate = Median(set, "libdeflate");
            if (ours > 0 && zlib > 0 && libdeflate > 0) {
                std::printf("%-18s %10.1f %10.1f %10.1f %10.2f %13.2f\n", set, ours / 1e6, zlib / 1e6,
                            libdeflate / 1e6, ours / zlib, ours / libdeflate);
            }
        }
    }

private:
    // The median throughput of a set's runs with one decoder; 0 when it did not run.
    double Median(const std::string& set, const std::string& decoder) const {
        const std::string name = "Decode/" + set + "_" + decoder;
        // The library's median aggregate wins when it exists. Otherwise the median is computed
        // from the iteration runs: 90, 100 and 120 give 100, and 90, 100, 110 and 120 give 105.
        if (const auto median = medians_.find(name); median != medians_.end()) {
            return median->second;
        }
        const auto it = throughput_.find(name);
        if (it == throughput_.end() || it->second.empty()) {
            return 0;
        }
        std::vector<double> values = it->second;
        std::sort(values.begin(), values.end());
        const std::size_t n = values.size();
        return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    }

    // Both maps are keyed by the function name, such as Decode/binary_zlib.
    std::map<std::string, std::vector<double>> throughput_;
    std::map<std::string, double> medians_;
};

} // namespace

int main(int argc, char** argv) {
    // Initialize removes the flags it knows from argv. Anything left is reported as an error and
    // ends the program with 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Printed only after every benchmark has reported, because the table needs all three decoders
    // of each set.
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
