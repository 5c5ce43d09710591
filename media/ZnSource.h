#pragma once
// The routable video inputs of a capture card and which of them is routed.
// A source is named after its input's connector type ("TV", "VIDEO",
// "S-VIDEO" ...); several inputs of one type share the name. A card without
// inputs to choose from has one source, "(기본)".
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class TZnTVDevice;

class TZnSource {
 public:
  // The card the input belongs to; null for the default source.
  TZnTVDevice* Crossbar = nullptr;
  int InputPin = 0;           // the card's input number
  int OutputPin = 0;          // the one capture output
  int RelatedInputPin = -1;   // the audio input that goes with the input; -1: none
  int RelatedOutputPin = -1;  // the audio output; 0 when there is an audio input
  int PhysicalType = -1;      // TZnPhysicalType; -1 for the default source
  QString Name;
  bool Selected = false;

  // Routes the input (and its audio input) or takes it off; nothing without
  // a card. A failing audio route shows the "eRROR" / "route" box. Routing
  // goes through Router when set (the player, which stops and restarts the
  // capture when the card is busy), else to the card itself.
  void SetRouted(bool routed, const std::function<int(int input)>& router = {});
};

class TZnSourceList {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  TZnSource& Items(int index) { return *items_.at(static_cast<size_t>(index)); }
  const TZnSource& Items(int index) const { return *items_.at(static_cast<size_t>(index)); }
  void Clear() { items_.clear(); }

  // Appends the card's video inputs, one source each, when there is a
  // choice (more than one input, or a tuner); the input routed now is
  // selected.
  void FillFromCrossbar(TZnTVDevice* crossbar);
  // When empty: one source "(기본)", selected.
  void EnsureDefault();
  // Takes every other source off, then routes every source named as source
  // (the first source when null), in list order.
  void SelectSource(TZnSource* source);
  // SelectSource of the first source of that name (an unknown name selects
  // the first source).
  void SelectByName(const QString& name);
  TZnSource* SelectedSource();
  // The selected source's name; "(없음)" when none is selected.
  QString SelectedName() const;
  TZnSource* FindByName(const QString& name);
  // Appends every source's name in list order.
  void GetNames(QStringList& strings) const;

  // How inputs are routed (see TZnSource::SetRouted); empty: by the card.
  std::function<int(int input)> Router;

 private:
  std::vector<std::unique_ptr<TZnSource>> items_;
};
