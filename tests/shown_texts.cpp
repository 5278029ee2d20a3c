#include "shown_texts.h"

namespace {

template <size_t N>
void visitCell(const ShownTextVisitor& visit, const Cell<N>& cell, std::string_view what) {
    visit(cell.text, N, what);
}

template <size_t N, size_t Count>
void visitCells(const ShownTextVisitor& visit, const std::array<Cell<N>, Count>& cells, std::string_view what) {
    for (const Cell<N>& cell : cells) visitCell(visit, cell, what);
}

template <size_t Count>
void visitLegend(const ShownTextVisitor& visit, const std::array<LegendText, Count>& legend, std::string_view what) {
    for (const LegendText& entry : legend) {
        visitCell(visit, entry.name, what);
        visitCell(visit, entry.beats, what);
    }
}

}  // namespace

void forEachShownText(const Texts& t, const ShownTextVisitor& visit) {
    visitCells(visit, t.exerciseNames, "exercise name");
    visitCells(visit, t.publisherLines, "publisher line");
    visitCell(visit, t.menuHelp, "menu help");
    visitCell(visit, t.menuQuit, "menu quit");
    for (const auto& lines : t.helpLines) visitCells(visit, lines, "help line");
    visitLegend(visit, t.rhythmLegend, "rhythm legend");
    visitLegend(visit, t.barLinesLegend, "bar-lines legend");
    visitLegend(visit, t.commonRhythmLegend, "common rhythm legend");
    visitCell(visit, t.listeningLegend, "listening legend");
    visitCell(visit, t.quit, "quit");
    for (const auto* action : {&t.actionStart, &t.actionPlaying, &t.actionReplay, &t.listeningStart})
        visitCell(visit, *action, "start label");
    visitCell(visit, t.referenceButton, "reference button");
    visitCell(visit, t.referencePrompt, "reference prompt");
    visitCells(visit, t.noteNames, "note name");
    visitCell(visit, t.majorHeading, "major heading");
    visitCell(visit, t.minorHeading, "minor heading");
    visitCells(visit, t.majorKeys, "major key");
    visitCells(visit, t.minorKeys, "minor key");
    visitCells(visit, t.intervalsFirstColumns, "interval");
    visitCells(visit, t.intervalsLastColumn, "interval");
    visitCell(visit, t.planLegendWrongNote, "editor legend");
    visitCell(visit, t.planLegendIntervals, "editor legend");
    visitCell(visit, t.headingExercise, "editor heading");
    visitCell(visit, t.headingLevel, "editor heading");
    visitCell(visit, t.headingCoefficient, "editor heading");
    visitCell(visit, t.headingCount, "editor heading");
    for (const auto* button : {&t.planStart, &t.planSave, &t.planQuit}) visitCell(visit, *button, "editor button");
    visitCell(visit, t.fileLabel, "file label");
    visitCell(visit, t.quitQuestion, "quit question");
    visitCell(visit, t.unsavedChanges, "unsaved changes");
    visitCell(visit, t.yes, "yes");
    visitCell(visit, t.no, "no");
    visitCell(visit, t.saveFailed, "save failed");
    visitCell(visit, t.levelWord, "level word");
    // An announcement's count and noun stand from column 2, left of its picture at column 56.
    constexpr size_t kQuestionNounCells = 46;
    for (int count : {-1, 0, 1, 2, 99}) visit(t.questionNoun(count), kQuestionNounCells, "question noun");
    visitCell(visit, t.notRecorded, "not recorded");
}
