#include "uJSONUtils.h"

#include "uGuardedCall.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>
#include <vector>

namespace {

// Follows the parser through the document to say where an error stands: "routes[2].name".
class TPathTracker : public nlohmann::json_sax<TJSONValue> {
public:
    bool null() override { return Value(); }
    bool boolean(bool) override { return Value(); }
    bool number_integer(number_integer_t) override { return Value(); }
    bool number_unsigned(number_unsigned_t) override { return Value(); }
    bool number_float(number_float_t, const string_t&) override { return Value(); }
    bool string(string_t&) override { return Value(); }
    bool binary(binary_t&) override { return Value(); }
    bool start_object(std::size_t) override {
        Value();
        fFrames.push_back({false, -1, {}});
        return true;
    }
    bool key(string_t& aKey) override {
        if (!fFrames.empty())
            fFrames.back().Key = aKey;
        return true;
    }
    bool end_object() override { return Pop(); }
    bool start_array(std::size_t) override {
        Value();
        fFrames.push_back({true, -1, {}});
        return true;
    }
    bool end_array() override { return Pop(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

    QString Path() const {
        QString path;
        for (const TFrame& frame : fFrames) {
            if (frame.Array) {
                if (frame.Index >= 0)
                    path += QStringLiteral("[%1]").arg(frame.Index);
            } else if (!frame.Key.empty()) {
                if (!path.isEmpty())
                    path += u'.';
                path += QString::fromStdString(frame.Key);
            }
        }
        return path;
    }

private:
    struct TFrame {
        bool Array;
        long long Index;
        std::string Key;
    };
    bool Value() {
        if (!fFrames.empty() && fFrames.back().Array)
            ++fFrames.back().Index;
        return true;
    }
    bool Pop() {
        if (!fFrames.empty())
            fFrames.pop_back();
        return true;
    }
    std::vector<TFrame> fFrames;
};

QString ClassName(const std::exception& aError) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(
        abi::__cxa_demangle(typeid(aError).name(), nullptr, nullptr, &status), std::free);
    return QString::fromLatin1(status == 0 && name ? name.get() : typeid(aError).name());
}

void Report(const TJSONErrorHandler& aOnError, const QString& aMessage) {
    if (!aOnError)
        return;
    // A failing error handler must not turn a parse failure into a crash; its failure is logged.
    RunLogged("TryParseJSONValue", [&] { aOnError(aMessage); });
}

} // namespace

bool TryParseJSONValue(const QString& aJSON, TJSONValue& aValue, const TJSONErrorHandler& aOnError) {
    aValue = nullptr;
    if (aJSON.isEmpty())
        return false;
    const std::string text = aJSON.toStdString();
    try {
        aValue = TJSONValue::parse(text);
        return true;
    } catch (const nlohmann::json::parse_error& e) {
        aValue = nullptr;
        // The parser counts bytes of UTF-8 up to and including the character it stopped at.
        const std::size_t bytes = std::min<std::size_t>(e.byte > 0 ? e.byte - 1 : 0, text.size());
        const QString before = QString::fromUtf8(text.data(), static_cast<qsizetype>(bytes));
        const qsizetype lastBreak = before.lastIndexOf(u'\n');
        const int line = static_cast<int>(before.count(u'\n')) + 1;
        const int pos = static_cast<int>(before.size() - (lastBreak + 1)) + 1;
        TPathTracker tracker;
        TJSONValue::sax_parse(text, &tracker, nlohmann::json::input_format_t::json, false);
        QString message = QString::fromStdString(e.what());
        Report(aOnError, QStringLiteral("JSON parse error: %1 (Path=%2, Line=%3, Pos=%4, Offset=%5)")
                             .arg(message, tracker.Path())
                             .arg(line)
                             .arg(pos)
                             .arg(before.size()));
    } catch (const std::exception& e) {
        aValue = nullptr;
        Report(aOnError,
               QStringLiteral("%1 JSON error: %2").arg(ClassName(e), QString::fromStdString(e.what())));
    }
    return false;
}
