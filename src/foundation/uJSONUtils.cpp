#include "uJSONUtils.h"

#include "uGuardedCall.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string_view>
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

// Where the byte at aBytes of aText (UTF-8) stands, as the error messages say it.
QString Where(const std::string& aText, std::size_t aBytes) {
    const QString before =
        QString::fromUtf8(aText.data(), static_cast<qsizetype>(std::min(aBytes, aText.size())));
    const qsizetype lastBreak = before.lastIndexOf(u'\n');
    const int line = static_cast<int>(before.count(u'\n')) + 1;
    const int pos = static_cast<int>(before.size() - (lastBreak + 1)) + 1;
    return QStringLiteral("Line=%1, Pos=%2, Offset=%3").arg(line).arg(pos).arg(before.size());
}

// The byte offset of the bracket that opens a level beyond aMaxDepth, or npos. Brackets inside
// strings do not count; a text that is no JSON is left to the parser to refuse.
std::size_t TooDeepAt(std::string_view aText, int aMaxDepth) {
    int depth = 0;
    bool inString = false;
    for (std::size_t at = 0; at < aText.size(); ++at) {
        const char c = aText[at];
        if (inString) {
            if (c == '\\')
                ++at;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > aMaxDepth)
                return at;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return std::string_view::npos;
}

QString TooDeepMessage(const std::string& aText, std::size_t aAt) {
    return QStringLiteral("JSON parse error: nested deeper than %1 levels (%2)")
        .arg(cMaxJSONDepth)
        .arg(Where(aText, aAt));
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
    if (const std::size_t deep = TooDeepAt(text, cMaxJSONDepth); deep != std::string_view::npos) {
        Report(aOnError, TooDeepMessage(text, deep));
        return false;
    }
    try {
        aValue = TJSONValue::parse(text);
        return true;
    } catch (const nlohmann::json::parse_error& e) {
        aValue = nullptr;
        // The parser counts bytes of UTF-8 up to and including the character it stopped at.
        const std::size_t bytes = e.byte > 0 ? e.byte - 1 : 0;
        TPathTracker tracker;
        TJSONValue::sax_parse(text, &tracker, nlohmann::json::input_format_t::json, false);
        Report(aOnError, QStringLiteral("JSON parse error: %1 (Path=%2, %3)")
                             .arg(QString::fromStdString(e.what()), tracker.Path(), Where(text, bytes)));
    } catch (const std::exception& e) {
        aValue = nullptr;
        Report(aOnError,
               QStringLiteral("%1 JSON error: %2").arg(ClassName(e), QString::fromStdString(e.what())));
    }
    return false;
}

bool TryParseJSONDocument(const QByteArray& aJSON, QJsonDocument& aDocument, QString& aError) {
    aDocument = QJsonDocument();
    aError.clear();
    const std::string_view view(aJSON.constData(), static_cast<std::size_t>(aJSON.size()));
    if (const std::size_t deep = TooDeepAt(view, cMaxJSONDepth); deep != std::string_view::npos) {
        aError = TooDeepMessage(aJSON.toStdString(), deep);
        return false;
    }
    QJsonParseError error{};
    aDocument = QJsonDocument::fromJson(aJSON, &error);
    if (error.error != QJsonParseError::NoError) {
        aDocument = QJsonDocument();
        aError = error.errorString();
        return false;
    }
    return true;
}
