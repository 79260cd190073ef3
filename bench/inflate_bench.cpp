// Decoding speed of our inflate decoder next to zlib and libdeflate, on the same raw deflate
// streams: (a) HTML pages, each its own stream as in a book; (b) binary data (shared libraries)
// cut into 1 MB streams. The streams are made once at start-up with zlib at level 6. At the end
// the throughput ratios ours/zlib and ours/libdeflate are printed for each corpus.
//
// VELLUMARK_BENCH_HTML_DIR and VELLUMARK_BENCH_BINARY_DIR choose other folders.
#include "archive/inflate/inflate.h"

#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <zlib.h>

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

struct Stream {
    Bytes compressed;
    std::size_t originalSize;
};

struct Corpus {
    std::vector<Stream> streams;
    std::size_t originalBytes = 0;
    std::size_t compressedBytes = 0;
    std::size_t largest = 0;
};

Bytes ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

Bytes DeflateRaw(const std::uint8_t* data, std::size_t size) {
    z_stream z{};
    deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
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

void Add(Corpus& corpus, const std::uint8_t* data, std::size_t size) {
    corpus.streams.push_back({DeflateRaw(data, size), size});
    corpus.originalBytes += size;
    corpus.compressedBytes += corpus.streams.back().compressed.size();
    corpus.largest = std::max(corpus.largest, size);
}

std::string Folder(const char* variable, const char* fallback) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0' ? value : fallback;
}

Corpus HtmlCorpus() {
    Corpus corpus;
    const fs::path root = Folder("VELLUMARK_BENCH_HTML_DIR", "/usr/share/doc/python3-doc/html");
    std::vector<fs::path> files;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(root, fs::directory_options::follow_directory_symlink, ec), end;
         !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file() && it->path().extension() == ".html") {
            files.push_back(it->path());
        }
    }
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        const Bytes page = ReadFile(file);
        Add(corpus, page.data(), page.size());
    }
    return corpus;
}

Corpus BinaryCorpus() {
    constexpr std::size_t kTotal = 64u << 20;
    constexpr std::size_t kPiece = 1u << 20;
    const fs::path root = Folder("VELLUMARK_BENCH_BINARY_DIR", "/usr/lib/x86_64-linux-gnu");
    std::vector<fs::path> files;
    std::error_code ec;
    for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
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
        Add(corpus, all.data() + at, std::min(kPiece, all.size() - at));
    }
    return corpus;
}

const Corpus& Html() {
    static const Corpus corpus = HtmlCorpus();
    return corpus;
}
const Corpus& Binary() {
    static const Corpus corpus = BinaryCorpus();
    return corpus;
}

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
    Bytes out(corpus.largest + 64);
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
            benchmark::DoNotOptimize(out.data());
        }
        if (total != corpus.originalBytes) {
            state.SkipWithError("decoded size differs from the original");
            break;
        }
    }
    libdeflate_free_decompressor(d);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * corpus.originalBytes));
    state.counters["streams"] = static_cast<double>(corpus.streams.size());
    state.counters["ratio%"] =
        100.0 * static_cast<double>(corpus.compressedBytes) / static_cast<double>(corpus.originalBytes);
}

BENCHMARK_CAPTURE(Decode, html_ours, Html, Decoder::Ours)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Decode, html_zlib, Html, Decoder::Zlib)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Decode, html_libdeflate, Html, Decoder::Libdeflate)->Unit(benchmark::kMillisecond);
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
            if (!run.error_occurred && run.run_type == Run::RT_Iteration && it != run.counters.end()) {
                throughput_[run.benchmark_name()] = it->second.value;
            }
        }
    }

    void PrintRatios() const {
        std::printf("\n%-8s %12s %12s %12s %12s %14s\n", "corpus", "ours MB/s", "zlib MB/s", "libdefl MB/s",
                    "ours/zlib", "ours/libdefl");
        for (const char* corpus : {"html", "binary"}) {
            const double ours = Find(corpus, "ours"), zlib = Find(corpus, "zlib"),
                         libdeflate = Find(corpus, "libdeflate");
            if (ours > 0 && zlib > 0 && libdeflate > 0) {
                std::printf("%-8s %12.1f %12.1f %12.1f %12.2f %14.2f\n", corpus, ours / 1e6, zlib / 1e6,
                            libdeflate / 1e6, ours / zlib, ours / libdeflate);
            }
        }
    }

private:
    double Find(const std::string& corpus, const std::string& decoder) const {
        for (const auto& [name, value] : throughput_) {
            if (name.find("/" + corpus + "_" + decoder) != std::string::npos) {
                return value;
            }
        }
        return 0;
    }

    std::map<std::string, double> throughput_;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
