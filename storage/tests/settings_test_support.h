#pragma once
// What the settings file tests share: the program's objects as the calculator
// holds them, a scratch folder, the file as lines and as bytes, and a catcher
// for the message boxes the writer shows.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/testing/scratch_folder.h"
#include "currency/app_settings.h"
#include "currency/exchanger.h"
#include "engine/calculator_engine.h"
#include "platform/windowing/message_box.h"
#include "storage/settings_file.h"

namespace settings_test {

inline std::string Narrow(std::u16string_view text) {
    std::string out;
    for (char16_t c : text) {
        out += c < 0x80 ? static_cast<char>(c) : '?';
    }
    return out;
}

inline std::u16string Wide(std::string_view text) {
    return {text.begin(), text.end()};
}

// Everything the settings file is written from and read into.
struct Program {
    AppSettings settings;
    CalculatorEngine engine{settings.TaxRate};
    Exchanger exchanger{settings};
    bool exchangerMode = false;

    // A key as the main window gives it to the engine.
    void Press(std::int32_t key) {
        engine.PressKey(key, engine.LastKey);
        engine.LastKey = key;
    }
    void Type(const char* keys) {
        for (const char* k = keys; *k != 0; ++k) {
            Press(static_cast<unsigned char>(*k));
        }
    }
    bool Save(const std::filesystem::path& path) const {
        return SaveSettingsFile(settings, exchanger, exchangerMode, engine, Wide(path.string()));
    }
    void Load(const std::filesystem::path& path) {
        LoadSettingsFile(settings, exchanger, exchangerMode, engine, Wide(path.string()));
    }
};

inline std::string Lf(double v) {
    char text[400];
    std::snprintf(text, sizeof text, "%lf", v);
    return text;
}

// A register as the file keeps it: six decimals, where -0.000000 is 0.
inline double Kept(double v) {
    return std::strtod(Lf(v).c_str(), nullptr) + 0.0;
}

// The two programs hold the same settings, table, exchanger and engine, as
// far as the file keeps them: doubles to six decimals, texts exactly.
inline void ExpectSameState(const Program& a, const Program& b) {
    const AppSettings& s = a.settings;
    const AppSettings& t = b.settings;
    EXPECT_EQ(s.OnTop, t.OnTop);
    EXPECT_EQ(s.ShowIcon, t.ShowIcon);
    EXPECT_EQ(s.ScreenColor, t.ScreenColor);
    EXPECT_EQ(s.IndexCurrency1, t.IndexCurrency1);
    EXPECT_EQ(s.IndexCurrency2, t.IndexCurrency2);
    EXPECT_EQ(Lf(s.TaxRate), Lf(t.TaxRate));
    EXPECT_EQ(s.Size, t.Size);
    EXPECT_EQ(s.Left, t.Left);
    EXPECT_EQ(s.Top, t.Top);
    ASSERT_EQ(s.Currencies.Count, t.Currencies.Count);
    for (int i = 0; i < s.Currencies.Count; ++i) {
        const CurrencyRecord& r = s.Currencies.Rows[i];
        const CurrencyRecord& q = t.Currencies.Rows[i];
        EXPECT_TRUE(FieldText(r.Country) == FieldText(q.Country))
            << "row " << i << ": " << Narrow(FieldText(r.Country));
        EXPECT_TRUE(FieldText(r.Currency) == FieldText(q.Currency)) << "row " << i;
        EXPECT_TRUE(FieldText(r.Symbol) == FieldText(q.Symbol)) << "row " << i;
        EXPECT_EQ(Lf(r.Rate), Lf(q.Rate)) << "row " << i;
        EXPECT_EQ(r.IsEC, q.IsEC) << "row " << i;
        EXPECT_EQ(r.Decimals, q.Decimals) << "row " << i;
    }
    EXPECT_EQ(a.exchangerMode, b.exchangerMode);
    EXPECT_EQ(a.exchanger.FromIndex, b.exchanger.FromIndex);
    EXPECT_EQ(Narrow(a.exchanger.SourceText()), Narrow(b.exchanger.SourceText()));
    // The target is never kept: it is what the next Refresh (before every
    // redraw) makes of the source.
    Exchanger x = a.exchanger;
    Exchanger y = b.exchanger;
    x.Refresh();
    y.Refresh();
    EXPECT_EQ(Narrow(x.TargetText()), Narrow(y.TargetText()));
    const CalculatorEngine& e = a.engine;
    const CalculatorEngine& f = b.engine;
    EXPECT_EQ(e.State, f.State);
    EXPECT_EQ(e.PendingOp, f.PendingOp);
    EXPECT_EQ(e.TaxState, f.TaxState);
    EXPECT_EQ(Kept(e.X.ToDouble()), Kept(f.X.ToDouble()));
    EXPECT_EQ(Kept(e.Y.ToDouble()), Kept(f.Y.ToDouble()));
    EXPECT_EQ(Kept(e.Memory.ToDouble()), Kept(f.Memory.ToDouble()));
    EXPECT_EQ(Kept(e.TaxBase.ToDouble()), Kept(f.TaxBase.ToDouble()));
    EXPECT_EQ(e.CurrentIsX(), f.CurrentIsX());
    EXPECT_EQ(e.HasSecondOperand, f.HasSecondOperand);
    EXPECT_EQ(e.MemoryFull, f.MemoryFull);
    EXPECT_EQ(e.LastKey, f.LastKey);
    EXPECT_EQ(e.CurrentRegister().Error, f.CurrentRegister().Error);
    EXPECT_EQ(Narrow(e.CurrentRegister().PaddedText()), Narrow(f.CurrentRegister().PaddedText()));
}

inline std::vector<unsigned char> ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::filesystem::path& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// UTF-16 little-endian, each line followed by CR LF.
inline std::vector<unsigned char> FileBytes(const std::vector<std::u16string>& lines) {
    std::vector<unsigned char> bytes;
    auto put = [&bytes](char16_t c) {
        bytes.push_back(static_cast<unsigned char>(c & 0xFF));
        bytes.push_back(static_cast<unsigned char>(c >> 8));
    };
    for (const auto& line : lines) {
        for (char16_t c : line) {
            put(c);
        }
        put(u'\r');
        put(u'\n');
    }
    return bytes;
}

inline std::vector<std::u16string> FileLines(const std::vector<unsigned char>& bytes) {
    std::u16string text;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        text += static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
    }
    std::vector<std::u16string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t cr = text.find(u"\r\n", start);
        if (cr == std::u16string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, cr - start));
        start = cr + 2;
    }
    return lines;
}

inline std::filesystem::path ExampleFile() {
    return std::filesystem::path(STORAGE_TEST_DATA) / "calcSettings.dat";
}

struct ShownBox {
    std::u16string text;
    std::u16string caption;
    UINT type;
};

// A scratch folder, and every message box shown while the test runs.
class SettingsFileTest : public ::testing::Test {
protected:
    // Tests that write thousands of files work in memory when the host has a
    // memory file system, where flushing to the storage costs nothing.
    explicit SettingsFileTest(bool inMemory = false) : inMemory_(inMemory) {}

    void SetUp() override {
        const std::filesystem::path base =
            inMemory_ ? velmo_testing::MemoryBackedBase() : std::filesystem::path();
        scratch_ = std::make_unique<velmo_testing::ScratchFolder>("settings-file", base);
        ASSERT_TRUE(scratch_->made());
        dir = scratch_->path();
        path = dir / "calcSettings.dat";
        previousPresenter = ce::SetMessageBoxPresenter(
            [this](HWND, std::u16string_view text, std::u16string_view caption, UINT type) {
                boxes.push_back({std::u16string(text), std::u16string(caption), type});
                return IDOK;
            });
    }
    void TearDown() override {
        ce::SetMessageBoxPresenter(previousPresenter);
        scratch_.reset();
    }

    bool inMemory_;
    std::unique_ptr<velmo_testing::ScratchFolder> scratch_;
    std::filesystem::path dir;
    std::filesystem::path path;
    std::vector<ShownBox> boxes;
    ce::MessageBoxPresenter previousPresenter;
};

} // namespace settings_test
