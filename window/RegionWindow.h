// A small window beside the main one with the picture of the region B; it follows the
// corner and count fields as they change.
#pragma once

#include <QWidget>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "integration/Calculation.h"
#include "picture/RegionPicture.h"

class RegionWindow : public QWidget {
    Q_OBJECT

  public:
    explicit RegionWindow(QWidget* parent = nullptr);

    // Draws the region the fields describe (Windows-1250 texts, as the main window's
    // fields give them). Fields that do not convert keep the last picture, and its
    // caption says why.
    void Follow(const quadint::FieldTexts& fields);

    // Puts the window beside `owner` on its screen's available area, not over it:
    // below, to the right, above or to the left, shrunk where the room is small.
    void PlaceBeside(const QWidget* owner);

    // The cells where a result's grid does not resolve f, for the input it was computed
    // for: hatched while the picture shows that input. None: no marks.
    struct Marks {
        quadint::CalculationInput input;
        quadint::picture::UnresolvedMarks cells;
    };
    void ShowMarks(std::optional<Marks> marks);

    // What the picture shows: the last input that converted, and the note under it.
    const std::optional<quadint::CalculationInput>& Shown() const { return Input; }
    const std::string& Note() const { return NoteText; }
    // Whether it hatches cells.
    bool ShowsMarks() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    std::optional<quadint::CalculationInput> Input;
    std::string NoteText;
    std::optional<Marks> Marked;
    char Separator = '.';
};
