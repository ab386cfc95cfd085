#pragma once

#include <string>
#include <string_view>

// Where a run's records of text go, line by line: the trace, the transcript
// and the recording. A flush says that everything written so far should be
// out now, so that a run ended later, by any route, leaves it behind. Whoever
// provides the sink keeps its faults: a writer of records never stops for one.
// No iostreams: the browser's build links none of their locales.
class TextSink {
public:
    virtual void write(std::string_view text) = 0;
    virtual void flush() {}

protected:
    TextSink() = default;
    TextSink(const TextSink&) = default;
    TextSink& operator=(const TextSink&) = default;
    ~TextSink() = default;
};

// The text kept in memory, whole: the page's recording, and tests.
class StringSink final : public TextSink {
public:
    void write(std::string_view text) override { text_ += text; }
    const std::string& text() const { return text_; }

private:
    std::string text_;
};
