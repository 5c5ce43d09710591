/*
 * Builds a card's source list and routes its inputs. FillFromCrossbar appends one source per
 * input, and EnsureDefault adds a cardless fallback when nothing was appended. SelectSource clears
 * every other Selected flag, then routes the chosen name through each source's SetRouted, which
 * calls Router or else the card.
 */
#include "media/ZnSource.h"

#include "media/ZnUtil.h"
#include "platform/ErrorBox.h"
#include "platform/TVDevice.h"

void TZnSource::SetRouted(bool routed, const std::function<int(int input)>& router) {
  if (!Crossbar) return;
  if (routed) {
    // Any nonzero result only logs a warning; Selected is still set below, so a source the card
    // refused still counts as routed.
    const int result = router ? router(InputPin) : Crossbar->SelectInput(InputPin);
    if (result != 0) qWarning("media: video input %d cannot be selected (error %d)", InputPin, result);
    if (RelatedInputPin >= 0 && Crossbar->SelectAudioInput(RelatedInputPin) != 0)
      ErrorBoxes::Failed(QStringLiteral("route"), QStringLiteral("eRROR"));
  }
  // A card routes one input at a time: taking one off needs no call.
  Selected = routed;
}

void TZnSourceList::FillFromCrossbar(TZnTVDevice* crossbar) {
  if (!crossbar) return;
  const std::vector<TZnTVInput> inputs = crossbar->Inputs();
  bool tuner = false;
  for (const TZnTVInput& input : inputs) tuner = tuner || input.Tuner;
  // A card with one input and no tuner adds no sources, which leaves the list to EnsureDefault.
  if (inputs.size() < 2 && !tuner) return;
  const int current = crossbar->CurrentInput();
  for (const TZnTVInput& input : inputs) {
    auto source = std::make_unique<TZnSource>();
    source->Crossbar = crossbar;
    source->InputPin = input.Index;
    source->OutputPin = 0;
    source->RelatedInputPin = input.AudioInput;
    // Audio output 0 is set only when the input has a paired audio input.
    source->RelatedOutputPin = input.AudioInput >= 0 ? 0 : -1;
    source->PhysicalType = input.PhysicalType;
    source->Name = ConnectorName(input.PhysicalType);
    source->Selected = input.Index == current;
    items_.push_back(std::move(source));
  }
}

void TZnSourceList::EnsureDefault() {
  if (!items_.empty()) return;
  auto source = std::make_unique<TZnSource>();
  source->Name = ConnectorName(-1);
  source->Selected = true;
  items_.push_back(std::move(source));
}

void TZnSourceList::SelectSource(TZnSource* source) {
  if (!source && !items_.empty()) source = items_.front().get();
  for (auto& item : items_)
    if (item.get() != source) item->SetRouted(false, Router);
  if (!source) return;
  const QString name = source->Name;
  // Every source sharing the name is routed in list order, so with two VIDEO inputs 1 and 2 the
  // last call selects input 2 and both end Selected.
  for (auto& item : items_)
    if (item->Name == name) item->SetRouted(true, Router);
}

void TZnSourceList::SelectByName(const QString& name) { SelectSource(FindByName(name)); }

TZnSource* TZnSourceList::SelectedSource() {
  for (auto& item : items_)
    if (item->Selected) return item.get();
  return nullptr;
}

QString TZnSourceList::SelectedName() const {
  for (const auto& item : items_)
    if (item->Selected) return item->Name;
  return QStringLiteral("(없음)");
}

TZnSource* TZnSourceList::FindByName(const QString& name) {
  for (auto& item : items_)
    if (item->Name == name) return item.get();
  return nullptr;
}

void TZnSourceList::GetNames(QStringList& strings) const {
  for (const auto& item : items_) strings << item->Name;
}
