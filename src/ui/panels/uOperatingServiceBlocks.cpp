/*
 * Shows operating schedules read from JSON as stacked blocks: a period block holds a date, an
 * optional note and a grid of rules, whose rows have a day, a time and a note cell. Widths are
 * handed down from the block to the cells, where wrapped text sets the height; heights travel back
 * up through resize calls and the OnHeightChanged handlers. Qt layouts are not used, so a new
 * width takes effect through ResizeBlock, ResizeGrid and ResizeContent. Separate note and source
 * blocks turn schedule texts into HTML with links. Period data of the wrong shape raises
 * EJSONException.
 */
#include "uOperatingServiceBlocks.h"

#include "uFormat.h"
#include "uGuardedCall.h"
#include "uHTMLText.h"
#include "uOperatingTimes.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPen>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

const QColor cPeriodFill(0xD3, 0xD3, 0xD3);
const QColor cCellStroke(0xC0, 0xC0, 0xC0);
const QColor cOutline(0xFF, 0x00, 0x00);

// The block paddings and the margins of the controls stacked inside a period block.
constexpr int cPadding = 4;
constexpr int cLabelBottom = 5;
constexpr int cGridBottom = 6;

// Row columns: the day and time columns are 80 wide, the note column takes the rest but
// never less than 150.
constexpr int cColumnGap = 4;
constexpr int cDayRight = 80;
constexpr int cTimeWidth = 80;
constexpr int cMinNoteWidth = 150;

const TTranslatableStrings& DefaultStrings() {
    static const TTranslatableStrings strings;
    return strings;
}

void SetFontColor(QLabel* aLabel, const QColor& aColor) {
    QPalette palette = aLabel->palette();
    palette.setColor(QPalette::WindowText, aColor);
    palette.setColor(QPalette::Text, aColor);
    aLabel->setPalette(palette);
}

QLabel* NewPlainLabel(QWidget* aParent, int aPixelSize) {
    auto* label = new QLabel(aParent);
    label->setTextFormat(Qt::PlainText); // schedule texts come from layer files
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont font = label->font();
    font.setPixelSize(aPixelSize);
    font.setItalic(false);
    font.setBold(false);
    label->setFont(font);
    SetFontColor(label, Qt::black);
    return label;
}

// A width below 1 is raised to 1, and a negative answer, which Qt gives for a widget without a
// height for its width, becomes 0. Hidden labels take no height.
int TextHeight(const QLabel* aLabel, int aWidth) {
    if (aLabel->isHidden())
        return 0;
    return std::max(aLabel->heightForWidth(std::max(aWidth, 1)), 0);
}

// A text value of a schedule object; absent and null are empty. Objects and arrays where a
// text belongs mean the schedule is not what the viewer can show.
QString JSONText(const TJSONValue& aObject, const char* aKey) {
    const auto it = aObject.find(aKey);
    if (it == aObject.end() || it->is_null())
        return QString();
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>());
    // Numbers and booleans show in their JSON spelling, so 12 gives "12" and true gives "true".
    if (it->is_number() || it->is_boolean())
        return QString::fromStdString(it->dump());
    throw EJSONException(QStringLiteral("\"%1\" is not a text").arg(QLatin1String(aKey)));
}

QString RequiredText(const TJSONValue& aObject, const char* aKey) {
    if (!aObject.contains(aKey))
        throw EJSONException(QStringLiteral("period without \"%1\"").arg(QLatin1String(aKey)));
    return JSONText(aObject, aKey);
}

// Any integer, also 0 and also as text, marks the period as current.
bool ReadsAsInteger(const TJSONValue& aValue) {
    if (aValue.is_number_integer())
        return true;
    // 3.0 counts as an integer and 3.5 does not; infinities and NaN are ruled out before the
    // comparison.
    if (aValue.is_number_float()) {
        const double d = aValue.get<double>();
        return std::isfinite(d) && d == std::floor(d);
    }
    if (aValue.is_string()) {
        bool ok = false;
        QString::fromStdString(aValue.get<std::string>()).trimmed().toLongLong(&ok);
        return ok;
    }
    return false;
}

} // namespace

// Walks through the note token by token, escaping the plain text in between and passing on only
// accepted link tags, character entities and line breaks. An entity already in the note is kept as
// it is instead of being escaped a second time.
QString OperatingNoteHTML(const QString& aNote) {
    // The order of the alternatives matters: CR LF is tried before a lone CR, so a Windows line
    // end gives one break rather than two.
    static const QRegularExpression token(QStringLiteral(
        "<a href=\"([^\"<>]*)\">|</a>|&(?:[A-Za-z][A-Za-z0-9]{1,31}|#[0-9]{1,7}|#[xX][0-9A-Fa-f]{1,6});"
        "|\\r\\n|\\r|\\n"));
    QString result;
    bool inLink = false;
    qsizetype done = 0;
    auto it = token.globalMatch(aNote);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        result += aNote.mid(done, m.capturedStart() - done).toHtmlEscaped();
        done = m.capturedEnd();
        const QString t = m.captured(0);
        if (t.startsWith(QLatin1String("<a "))) {
            QString target = m.captured(1);
            // The check sees the address with its ampersands decoded, while the tag itself is
            // passed on unchanged in its escaped form.
            target.replace(QLatin1String("&amp;"), QLatin1String("&"));
            if (!inLink && TOperatingTimes::IsSafeLink(target)) {
                result += t;
                inLink = true;
            } else
                result += t.toHtmlEscaped();
        } else if (t == QLatin1String("</a>")) {
            result += inLink ? t : t.toHtmlEscaped();
            inLink = false;
        } else if (t.startsWith(u'&'))
            result += t;
        else
            result += QLatin1String("<br>");
    }
    result += aNote.mid(done).toHtmlEscaped();
    // A link the note never closed is closed here, so it can't run on into whatever follows the
    // note.
    if (inLink)
        result += QLatin1String("</a>");
    return result;
}

// ---------------------------------------------------------------------------------------------

TRoundedRect::TRoundedRect(QWidget* aParent) : QWidget(aParent) {}

void TRoundedRect::SetFill(const QColor& aColor) {
    fFill = aColor;
    update();
}

void TRoundedRect::SetStroke(const QColor& aColor, bool aDotted) {
    fStroke = aColor;
    fStrokeDotted = aDotted;
    update();
}

void TRoundedRect::SetStrokeVisible(bool aValue) {
    fStrokeVisible = aValue;
    update();
}

// Hidden blocks count as zero, margins included, so a caller adding up heights leaves no gap for
// them.
int TRoundedRect::HeightWithMargins() const {
    return isHidden() ? 0 : height() + fMargins.top() + fMargins.bottom();
}

void TRoundedRect::paintEvent(QPaintEvent*) {
    const bool stroke = fStrokeVisible && fStroke.isValid();
    if (!fFill.isValid() && !stroke)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (stroke) {
        QPen pen(fStroke);
        pen.setStyle(fStrokeDotted ? Qt::DotLine : Qt::SolidLine);
        painter.setPen(pen);
    } else
        painter.setPen(Qt::NoPen);
    painter.setBrush(fFill.isValid() ? QBrush(fFill) : QBrush(Qt::NoBrush));
    // The pen is one wide and centred on its path, so the path moves in by half a pixel: for a
    // width of 80 it runs from 0.5 to 79.5 and the line stays fully inside the widget.
    const QRectF r = stroke ? QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5) : QRectF(rect());
    painter.drawRoundedRect(r, fRadius, fRadius);
}

// ---------------------------------------------------------------------------------------------

TRule_Cell::TRule_Cell(QWidget* aOwner) : TRoundedRect(aOwner) {
    SetStroke(cCellStroke, true);
    // Small enough that a time span such as "08:00 - 17:00" fits its 80 wide column on one line.
    fLabel = NewPlainLabel(this, 11);
}

// The width must be set beforehand, as the text wraps to it. An empty cell gets height 0 and so
// leaves the row's height to the other cells.
void TRule_Cell::RecalcHeight() {
    int h = 0;
    if (!fLabel->text().isEmpty())
        h = TextHeight(fLabel, width());
    fLabel->setGeometry(0, 0, width(), h);
    resize(width(), h);
}

void TRule_Cell::SetShowBorders(bool aValue) {
    fShowBorders = aValue;
    SetStrokeVisible(aValue);
}

void TRule_Cell::SetText(const QString& aValue) {
    fLabel->setText(aValue);
}

QString TRule_Cell::Text() const {
    return fLabel->text();
}

// ---------------------------------------------------------------------------------------------

TRule_Row::TRule_Row(QWidget* aOwner) : QWidget(aOwner) {
    col_Day = new TRule_Cell(this);
    col_Time = new TRule_Cell(this);
    col_Note = new TRule_Cell(this);
}

void TRule_Row::Populate(const QString& aDay, const QString& aTime, const QString& aNote) {
    col_Day->SetText(aDay);
    col_Time->SetText(aTime);
    col_Note->SetText(aNote);
    ResizeContent();
}

void TRule_Row::ResizeContent() {
    const int w = width();
    const int dayLeft = cColumnGap;
    const int timeLeft = cDayRight + cColumnGap;
    const int timeRight = timeLeft + cTimeWidth;
    const int noteLeft = timeRight + cColumnGap;
    // With a row 400 wide, day runs from 4 to 80, time from 84 to 164 and note from 168 to 396. At
    // 250 wide the note still ends at 314, the floor measured from the time column's right edge,
    // and is cut off at the row's edge.
    const int noteRight = std::max(w - cColumnGap, timeRight + cMinNoteWidth);
    constexpr int top = 2;
    col_Day->setGeometry(dayLeft, top, cDayRight - dayLeft, col_Day->height());
    col_Time->setGeometry(timeLeft, top, timeRight - timeLeft, col_Time->height());
    col_Note->setGeometry(noteLeft, top, noteRight - noteLeft, col_Note->height());
    for (TRule_Cell* cell : {col_Day, col_Time, col_Note})
        cell->RecalcHeight();
    const int before = height();
    // The tallest cell decides; the 4 are the 2 above the cells and as much below. A row without
    // texts is thus still 4 high.
    const int h = std::max({col_Day->height(), col_Time->height(), col_Note->height()}) + 4;
    resize(w, h);
    // Reported after the resize, so the listener reads the new height, and only on a change, which
    // spares needless restacking.
    if (h != before && OnHeightChanged)
        OnHeightChanged(this);
}

void TRule_Row::SetShowBorders(bool aValue) {
    fShowBorders = aValue;
    for (TRule_Cell* cell : {col_Day, col_Time, col_Note})
        cell->SetShowBorders(aValue);
}

TRules_Header::TRules_Header(QWidget* aOwner) : TRule_Row(aOwner) {
    fLine = new QFrame(this);
    fLine->setAutoFillBackground(true);
    QPalette palette = fLine->palette();
    palette.setColor(QPalette::Window, cCellStroke);
    fLine->setPalette(palette);
}

void TRules_Header::ResizeContent() {
    TRule_Row::ResizeContent();
    // Placed after the base class has settled the height, since the line sits on the bottom pixel
    // row.
    fLine->setGeometry(4, height() - 1, std::max(width() - 8, 0), 1);
}

// ---------------------------------------------------------------------------------------------

TRules_Grid::TRules_Grid(QWidget* aOwner) : TRoundedRect(aOwner) {
    SetFill(Qt::white);
    SetCornerRadius(6);
    SetMargins(QMargins(0, 0, 0, cGridBottom));
}

void TRules_Grid::SetRules(const TJSONValue& aArray) {
    // Checked before the old rows go, so a value of the wrong type leaves the grid as it was.
    if (!aArray.is_array())
        throw EJSONException(QStringLiteral("\"rules\" is not an array"));
    const TTranslatableStrings& strings = fTranslatableStrings ? *fTranslatableStrings : DefaultStrings();
    delete fHeader;
    for (TRule_Row* row : fRows)
        delete row;
    fRows.clear();
    fHeader = new TRules_Header(this);
    // The width comes before the texts, which wrap to it. Starting from height 0 makes sure
    // Populate reports a change, as a filled row is at least 4 high.
    fHeader->resize(width(), 0);
    fHeader->SetShowBorders(fShowBorders);
    fHeader->OnHeightChanged = [this](TObject* aSender) { DoHeightChanged(aSender); };
    // A child added to a parent already on screen stays hidden until shown, and StackRows passes
    // over hidden rows.
    fHeader->show();
    fHeader->Populate(strings.Header_Day(), strings.Header_Time(), strings.Header_Note());
    for (const TJSONValue& rule : aArray) {
        if (!rule.is_object())
            throw EJSONException(QStringLiteral("rule is not an object"));
        auto* row = new TRule_Row(this);
        // Stored before its texts are read: if one of them throws, the row is already in fRows and
        // the next SetRules deletes it.
        fRows.push_back(row);
        row->resize(width(), 0);
        row->SetShowBorders(fShowBorders);
        row->OnHeightChanged = [this](TObject* aSender) { DoHeightChanged(aSender); };
        row->show();
        row->Populate(JSONText(rule, "day"), JSONText(rule, "time"), JSONText(rule, "note"));
    }
}

// Places the header and then the rows from the top down and returns the total. A header of 20 and
// rows of 18 and 30 land at 0, 20 and 38 and give 68.
int TRules_Grid::StackRows() {
    int y = 0;
    auto place = [&](TRule_Row* aRow) {
        if (!aRow || aRow->isHidden())
            return;
        aRow->move(0, y);
        y += aRow->height();
    };
    place(fHeader);
    for (TRule_Row* row : fRows)
        place(row);
    return y;
}

void TRules_Grid::ResizeGrid() {
    // The rows' own height reports would re-stack the grid once per row; it is stacked once
    // here instead.
    const TNotifyEvent saved = OnHeightChanged;
    OnHeightChanged = nullptr;
    auto lay = [this](TRule_Row* aRow) {
        if (!aRow || aRow->isHidden())
            return;
        aRow->resize(width(), aRow->height());
        aRow->ResizeContent();
    };
    lay(fHeader);
    for (TRule_Row* row : fRows)
        lay(row);
    OnHeightChanged = saved;
    // No handler is called for this final size, so the caller reads the grid's height itself, as
    // TPeriodBlock::ResizeBlock does.
    resize(width(), StackRows());
}

void TRules_Grid::DoHeightChanged(TObject*) {
    resize(width(), StackRows());
    if (OnHeightChanged)
        OnHeightChanged(this);
}

void TRules_Grid::SetShowBorders(bool aValue) {
    if (aValue == fShowBorders)
        return;
    fShowBorders = aValue;
    if (fHeader)
        fHeader->SetShowBorders(aValue);
    for (TRule_Row* row : fRows)
        row->SetShowBorders(aValue);
}

void TRules_Grid::SetShowHeaders(bool aValue) {
    if (!fHeader || aValue == !fHeader->isHidden())
        return;
    fHeader->setVisible(aValue);
    if (aValue) {
        // ResizeGrid skips a hidden header, so its width may be out of date by the time it shows
        // again.
        fHeader->resize(width(), fHeader->height());
        fHeader->ResizeContent();
    }
    // The grid loses or regains the header's height.
    DoHeightChanged(this);
}

bool TRules_Grid::ShowHeaders() const {
    return fHeader && !fHeader->isHidden();
}

void TRules_Grid::Translate() {
    if (!fHeader)
        return;
    // Only the header depends on the language; the rows' texts come from the schedule.
    const TTranslatableStrings& strings = fTranslatableStrings ? *fTranslatableStrings : DefaultStrings();
    fHeader->Populate(strings.Header_Day(), strings.Header_Time(), strings.Header_Note());
}

// ---------------------------------------------------------------------------------------------

TPeriodBlock::TPeriodBlock(QWidget* aOwner) : TRoundedRect(aOwner) {
    SetFill(cPeriodFill);
    SetCornerRadius(6);
    fPeriodLabel = NewPlainLabel(this, 14);
    fNoteLabel = NewPlainLabel(this, 12);
    fGrid = new TRules_Grid(this);
    fGrid->OnHeightChanged = [this](TObject* aSender) { DoHeightChanged(aSender); };
}

void TPeriodBlock::SetPeriod(const TJSONValue& aObject) {
    if (!aObject.is_object())
        throw EJSONException(QStringLiteral("period is not an object"));
    const auto current = aObject.find("IsCurrent");
    // Settled first, because the note's colour below depends on fIsCurrent.
    if (current != aObject.end() && ReadsAsInteger(*current)) {
        fIsCurrent = true;
        ShowAsCurrent();
    }
    const bool hasNote = aObject.contains("note");
    fNote = hasNote ? JSONText(aObject, "note") : QString();
    fNoteLabel->setText(fNote);
    fNoteLabel->setVisible(hasNote);
    SetFontColor(fNoteLabel, fIsCurrent ? Qt::white : Qt::black);
    fPeriodDate = RequiredText(aObject, "date");
    fPeriodLabel->setText(fPeriodDate);
    fGrid->SetTranslatableStrings(fTranslatableStrings);
    if (!aObject.contains("rules"))
        throw EJSONException(QStringLiteral("period without \"rules\""));
    // The grid's width is the block's less the padding on both sides, 292 in a block of 300, and
    // must be set before the rows wrap their texts to it.
    fGrid->resize(std::max(width() - 2 * cPadding, 0), fGrid->height());
    fGrid->SetRules(aObject.at("rules"));
    DoHeightChanged(fGrid);
}

void TPeriodBlock::ShowAsCurrent() {
    SetFill(fCurrentColor);
    SetFontColor(fPeriodLabel, Qt::white);
}

void TPeriodBlock::SetCurrentColor(const QColor& aColor) {
    if (aColor == fCurrentColor)
        return;
    fCurrentColor = aColor;
    if (fIsCurrent)
        ShowAsCurrent();
}

// Stacks the labels and the grid and returns the height the block needs. With a period label of
// 17, no note and a grid of 60, the grid starts at 26 (4 + 17 + 5) and the result is 96 (26 + 60 +
// 6 + 4). The grid's height is taken as it stands, so the grid must be laid out first.
int TPeriodBlock::LayoutChildren() {
    const int inner = std::max(width() - 2 * cPadding, 0);
    int y = cPadding;
    const int periodHeight = TextHeight(fPeriodLabel, inner);
    fPeriodLabel->setGeometry(cPadding, y, inner, periodHeight);
    y += periodHeight + cLabelBottom;
    if (!fNoteLabel->isHidden()) {
        const int noteHeight = TextHeight(fNoteLabel, inner);
        fNoteLabel->setGeometry(cPadding, y, inner, noteHeight);
        y += noteHeight + cLabelBottom;
    }
    fGrid->setGeometry(cPadding, y, inner, fGrid->height());
    y += fGrid->height() + cGridBottom;
    return y + cPadding;
}

void TPeriodBlock::ResizeBlock() {
    if (fResizing)
        return;
    // To be called after setting a new width. The flag shuts out DoHeightChanged, so the block is
    // sized once at the end and its own OnHeightChanged isn't called.
    fResizing = true;
    fPeriodLabel->setText(fPeriodDate);
    fNoteLabel->setText(fNote);
    fGrid->resize(std::max(width() - 2 * cPadding, 0), fGrid->height());
    fGrid->ResizeGrid();
    resize(width(), LayoutChildren());
    fResizing = false;
}

void TPeriodBlock::DoHeightChanged(TObject*) {
    if (fResizing)
        return; // ResizeBlock sets the final height itself
    // The note label counts as in ResizeBlock: leaving it out would let the grid overlap the
    // next block whenever a row changes its height on its own.
    resize(width(), LayoutChildren());
    if (OnHeightChanged)
        OnHeightChanged(this);
}

// ---------------------------------------------------------------------------------------------

TNoteBlock::TNoteBlock(QWidget* aOwner) : TRoundedRect(aOwner) {
    SetStroke(cOutline, false);
    fPeriodLabel = new THTMLText(this);
    fPeriodLabel->setContentsMargins(cPadding, cPadding, cPadding, cPadding);
    fPeriodLabel->setGeometry(cPadding, cPadding, 0, 0);
}

void TNoteBlock::SetText(const QString& aValue) {
    fTextValue = aValue;
    Translate();
}

void TNoteBlock::Translate() {
    fPeriodLabel->SetHTML(OperatingNoteHTML(fTextValue));
}

int TNoteBlock::LabelHeight() const {
    return TextHeight(fPeriodLabel, std::max(width() - 2 * cPadding, 1));
}

void TNoteBlock::resizeEvent(QResizeEvent* aEvent) {
    TRoundedRect::resizeEvent(aEvent);
    // Refits the label only. The block's own height is left to ResizeBlock, since resizing here
    // would set off another resize event.
    fPeriodLabel->setGeometry(cPadding, cPadding, std::max(width() - 2 * cPadding, 0), LabelHeight());
}

void TNoteBlock::ResizeBlock() {
    const int labelHeight = LabelHeight();
    fPeriodLabel->setGeometry(cPadding, cPadding, std::max(width() - 2 * cPadding, 0), labelHeight);
    const int h = labelHeight + 2 * cPadding;
    // A label of 30 makes a block of 38. An unchanged height is neither set nor reported.
    if (h != height()) {
        resize(width(), h);
        if (OnHeightChanged)
            OnHeightChanged(this);
    }
}

TSourceBlock::TSourceBlock(QWidget* aOwner) : TNoteBlock(aOwner) {
    QFont font = fPeriodLabel->font();
    font.setItalic(true);
    fPeriodLabel->setFont(font);
}

void TSourceBlock::SetModifiedText(const QString& aValue) {
    fModifiedText = aValue;
    Translate();
}

void TSourceBlock::SetURL(const QString& aValue) {
    fURL = aValue;
    Translate();
}

void TSourceBlock::Translate() {
    TNoteBlock::Translate();
    // The name and the address come from the layer file as they were typed: both are escaped,
    // and only a web or mail address becomes a link.
    const QString name = HTMLEscape(fTextValue);
    // Both values go in with one arg call, so a percent sequence such as %20 in the address isn't
    // taken for a placeholder.
    const QString link = !fURL.isEmpty() && TOperatingTimes::IsSafeLink(fURL)
                             ? QStringLiteral("<a href=\"%1\">%2</a>").arg(HTMLEscape(fURL), name)
                             : name;
    const TTranslatableStrings& strings = fTranslatableStrings ? *fTranslatableStrings : DefaultStrings();
    QString html = link;
    try {
        // The mask is escaped before the link goes in, so the mask's own special characters show
        // as text while the link's tag survives.
        html = fModifiedText.isEmpty()
                   ? Format(HTMLEscape(strings.SourceMask()), {link})
                   : Format(HTMLEscape(strings.SourceModifiedMask()), {link, HTMLEscape(fModifiedText)});
    } catch (...) {
        // A translated mask that does not fit its arguments: the plain name still shows.
        LogCurrentException("TSourceBlock.Translate");
    }
    fPeriodLabel->SetHTML(html);
}
