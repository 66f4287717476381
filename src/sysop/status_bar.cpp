/*
 * Turns the caller's facts, a prompt or a notice into two rows of coloured cells, without touching
 * the screen. Text reaches a row through a RowWriter, which blanks the row when it is made and
 * then moves right until the edge. Notices are laid over a page already rendered: they take its
 * rows by value and start a new writer on the rows they replace.
 */
#include "sysop/status_bar.h"

#include "sysop/sysop_keys.h"

namespace quillbrook {

namespace {

// With the margin, two such fields and their gap end at column 63; "  Node " takes 7 more, which
// leaves 10 for the number.
constexpr size_t kNameColumns = 30;
constexpr int32_t kBytesPerMegabyte = 1000000;

// The bar's two colours: its text, and the values and keys that stand out.
enum class Ink : uint8_t { kText, kHighlight };

// Fills one row left to right; whatever passes column 80 is cut.
class RowWriter {
 public:
  // The separator is held as a view, so its text must outlive the writer; the callers pass
  // literals.
  RowWriter(BarRow& row, const StatusBarColours& colours, std::string_view separator)
      : row_(row),
        text_(BarAttribute(colours.text, colours.background)),
        highlight_(BarAttribute(colours.highlight, colours.background)),
        separator_(separator) {
    // Blanking the whole row also wipes earlier contents and gives the unused cells the bar's
    // background.
    for (BarCell& cell : row_) cell = BarCell{' ', text_};
  }

  void Put(std::string_view text, Ink ink) {
    for (char c : text) {
      if (column_ >= kBarWidth) return;
      // Made unsigned before the comparison: where char is signed, CP437 characters from 80h up
      // would be negative and turn into blanks.
      auto byte = static_cast<uint8_t>(c);
      // Control bytes would move the screen's cursor, not show.
      row_[column_++] = BarCell{byte < 32 ? uint8_t{' '} : byte, ink == Ink::kHighlight ? highlight_ : text_};
    }
  }
  // A label and its value.
  void Item(std::string_view label, std::string_view value) {
    Separate();
    Put(label, Ink::kText);
    Put(" ", Ink::kText);
    Put(value, Ink::kHighlight);
  }
  // A hot key and what it does.
  void Key(std::string_view key, std::string_view action) {
    Separate();
    Put(key, Ink::kHighlight);
    Put(" ", Ink::kText);
    Put(action, Ink::kText);
  }

 private:
  // The first item of a row gets the one-blank margin; later ones get the separator.
  void Separate() { Put(column_ == 0 ? " " : separator_, Ink::kText); }

  BarRow& row_;
  uint8_t text_, highlight_;
  std::string_view separator_;
  int column_ = 0;
};

// Cuts or pads to exactly the given width, so what follows stays in the same column for every
// caller.
std::string Fit(std::string_view text, size_t columns) {
  std::string fitted(text.substr(0, columns));
  fitted.resize(columns, ' ');
  return fitted;
}

std::string Mark(bool on) { return on ? "Yes" : "No"; }

std::string CountAndMegabytes(uint16_t count, int32_t bytes) {
  // Whole decimal megabytes, rounded towards zero: 12 files of 3999999 bytes in all give "12/3".
  return std::to_string(count) + "/" + std::to_string(bytes / kBytesPerMegabyte);
}

using std::to_string;

void CallerPage(BarRows& rows, const CallerFacts& f, const StatusBarColours& c) {
  RowWriter first(rows[0], c, "  ");
  first.Put(" ", Ink::kText);
  if (!f.watchedAs.empty()) {
    first.Put(f.watchedAs, Ink::kHighlight);
  } else {
    first.Put(Fit(f.caller.name, kNameColumns), Ink::kHighlight);
    first.Put("  ", Ink::kText);
    first.Put(Fit(f.caller.location, kNameColumns), Ink::kHighlight);
    first.Item("Node", to_string(f.node));
  }
  RowWriter second(rows[1], c, "  ");
  second.Item("Baud rate", to_string(f.caller.line.baudRate));
  second.Item("LvL", to_string(f.caller.securityLevel));
  second.Item("Time left", to_string(f.minutesLeft));
  second.Item("Chat", Mark(f.caller.chat));
  second.Item("Vip", Mark(f.caller.vip != 0));
  second.Item("Kill User", Mark(f.caller.killUser != 0));
}

void HistoryPage(BarRows& rows, const CallerFacts& f, const StatusBarColours& c) {
  RowWriter first(rows[0], c, "  ");
  first.Item("Calls", to_string(f.caller.timesCalled));
  first.Item("Posted", to_string(f.caller.messagesPosted));
  first.Item("Recived", to_string(f.caller.messagesReceived));
  first.Item("Lasttime", f.caller.lastTimeOn);
  first.Item("Lastdate", f.caller.lastDateOn);
  RowWriter second(rows[1], c, "  ");
  second.Item("First date", f.caller.firstDateOn);
  second.Item("Birthdate", f.caller.birthDate);
  // The comment comes last, so a long one is cut at the edge without pushing out the dates.
  second.Item("Comment", f.caller.comment);
}

// Filled by position, so the order of the fields matters: week and month have the same type, and
// swapping them would still compile.
struct TransferFigures {
  std::string direction;  // "UL" or "DL"
  uint16_t count;
  int32_t bytes, week, month;
  uint16_t topCps;
};

void TransferItems(RowWriter& row, const TransferFigures& t) {
  row.Item(t.direction + "(#/Mb)", CountAndMegabytes(t.count, t.bytes));
  row.Item(t.direction + " Week", to_string(t.week));
  row.Item(t.direction + " Month", to_string(t.month));
  row.Item("Top " + t.direction + " CPS", to_string(t.topCps));
}

// Eleven figures share two rows here, so the items stand one space apart.
void TransfersPage(BarRows& rows, const CallerFacts& f, const StatusBarColours& c) {
  RowWriter up(rows[0], c, " ");
  TransferItems(up, {"UL", f.caller.uploadCount, f.caller.uploadBytes, f.caller.uploadWeek, f.caller.uploadMonth, f.caller.topUploadCps});
  up.Item("Byte Cred", to_string(f.caller.byteCredit));
  RowWriter down(rows[1], c, " ");
  TransferItems(down, {"DL", f.caller.downloadCount, f.caller.downloadBytes, f.caller.downloadWeek, f.caller.downloadMonth,
                       f.caller.topDownloadCps});
  down.Item("File Cred", to_string(f.caller.fileCredit));
  down.Item("Lock rate", to_string(f.caller.line.lockRate));
}

void KeysPage(BarRows& rows, const StatusBarColours& c) {
  for (int row = 1; row <= 2; ++row) {
    RowWriter writer(rows[row - 1], c, " ");
    for (const SysopKey& key : SysopKeys()) {
      // Entries keep the table's order within their row; one whose row is neither 1 nor 2 is not
      // listed.
      if (key.listed.row != row) continue;
      // The listed key text, where there is one, stands in for the key's own name.
      writer.Key(key.listed.keys.empty() ? key.name : key.listed.keys, key.listed.label);
    }
  }
}

}  // namespace

uint8_t BarAttribute(uint8_t colour, uint8_t background) {
  // Colour 14 on background 1 gives 1Eh, and so does background 9, as only its low three bits
  // count. The top bit stays clear.
  return static_cast<uint8_t>(((background & 0x07) << 4) | (colour & 0x0F));
}

BarRows RenderStatusPage(BarPage page, const CallerFacts& facts, const StatusBarColours& colours) {
  // Each page starts a writer on both rows, which replaces the default cells' attribute with the
  // board's colours.
  BarRows rows;
  switch (page) {
    case BarPage::kCaller: CallerPage(rows, facts, colours); break;
    case BarPage::kHistory: HistoryPage(rows, facts, colours); break;
    case BarPage::kTransfers: TransfersPage(rows, facts, colours); break;
    case BarPage::kKeys: KeysPage(rows, colours); break;
  }
  return rows;
}

BarRows RenderPrompt(std::string_view prompt, std::string_view answer, const StatusBarColours& colours) {
  BarRows rows;
  RowWriter question(rows[0], colours, " ");
  question.Put(" ", Ink::kText);
  question.Put(prompt, Ink::kText);
  RowWriter typed(rows[1], colours, " ");
  typed.Put(" ", Ink::kText);
  typed.Put(answer, Ink::kHighlight);
  // The underscore marks where the next character goes. Margin, a full 78-character name and this
  // mark fill the 80 columns exactly.
  typed.Put("_", Ink::kHighlight);
  return rows;
}

BarRows RenderNotice(BarRows rows, std::string_view notice, const StatusBarColours& colours) {
  // The new writer blanks the row first, so nothing of the page shows after a short notice. One
  // longer than 79 characters loses its end.
  RowWriter line(rows[1], colours, " ");
  line.Put(" ", Ink::kText);
  line.Put(notice, Ink::kHighlight);
  return rows;
}

BarRows RenderWholeNotice(BarRows rows, std::string_view notice, const StatusBarColours& colours) {
  constexpr size_t kRoom = kBarWidth - 1;  // right of the margin
  if (notice.size() <= kRoom) return RenderNotice(rows, notice, colours);
  // The search includes index 79, because a blank there means exactly 79 characters fit before it.
  // The notice is longer than that here, so the index is valid.
  size_t cut = notice.rfind(' ', kRoom);
  // With no blank to break at, or only a leading one, the text is split hard after 79 characters.
  if (cut == std::string_view::npos || cut == 0) cut = kRoom;
  RowWriter first(rows[0], colours, " ");
  first.Put(" ", Ink::kText);
  first.Put(notice.substr(0, cut), Ink::kHighlight);
  // The blank at the break is dropped; a hard split loses no character. A 100-character notice
  // broken at index 60 puts 60 on the first row and 39 on the second. A remainder beyond 79 is cut
  // at the edge.
  return RenderNotice(rows, notice.substr(notice[cut] == ' ' ? cut + 1 : cut), colours);
}

// Gives 80 bytes, trailing blanks included; characters from 80h up stay single CP437 bytes, and
// the colours are dropped.
std::string RowText(const BarRow& row) {
  std::string text;
  for (const BarCell& cell : row) text += static_cast<char>(cell.character);
  return text;
}

}  // namespace quillbrook
