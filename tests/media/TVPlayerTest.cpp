// The TV capture player on the test card (platform/TVDevice): videotestsrc
// draws what the card would show (a colour per tuned frequency, the bars on
// composite, checkers on S-video), read from the video surface offscreen.
// The channel plans, input naming, channel stepping and typed digits are
// tables. A real /dev/video node is used only where one exists.
#include <gtest/gtest.h>

#include <QSet>
#include <QWidget>
#include <cerrno>

#include "TestWait.h"
#include "clinicdb/ZnData.h"
#include "devices/ZnConfig.h"
#include "media/ZnChannelPlan.h"
#include "media/ZnSource.h"
#include "media/ZnTVPlayer.h"
#include "media/ZnUtil.h"
#include "media/ZnVideoOutput.h"
#include "platform/ErrorBox.h"
#include "platform/MessageBox.h"
#include "platform/TVDevice.h"

namespace {

// Drops the top byte, so 0xff123456 and 0x00123456 give the same opaque colour, rgb(0x12, 0x34,
// 0x56).
QColor Rgb(std::uint32_t argb) { return QColor::fromRgb(argb & 0xffffff); }

// Reads the pixel at the image centre; an invalid QColor comes back when there is no output or no
// picture yet, and Near rejects that.
QColor CentreOf(const TZnVideoOutput* output) {
  if (!output || output->CurrentImage().isNull()) return {};
  const QImage& image = output->CurrentImage();
  return image.pixelColor(image.width() / 2, image.height() / 2);
}

// Each channel may differ by at most 39, which allows for colour conversion in capture and
// scaling; red 200 against 239 passes, against 240 it fails.
bool Near(QColor a, QColor b) {
  return a.isValid() && std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 &&
         std::abs(a.blue() - b.blue()) < 40;
}

// A picture of a test pattern other than a solid colour: many colours in one row.
int ColoursInMiddleRow(const TZnVideoOutput* output) {
  // Samples every fourth pixel of the middle row and keeps the top four bits of each channel, so
  // small noise does not count as another colour; a solid picture gives 1.
  if (!output || output->CurrentImage().isNull()) return 0;
  const QImage& image = output->CurrentImage();
  QSet<QRgb> colours;
  for (int x = 0; x < image.width(); x += 4) colours.insert(image.pixel(x, image.height() / 2) & 0xf0f0f0);
  return colours.size();
}

// Each case gives a channel, a plan and its expected video carrier in kHz; 0 means the channel is
// outside that plan.
TEST(TVChannelPlan, KnownVideoCarriers) {
  struct TCase {
    int Channel, Input, KHz;
  };
  const TCase cases[] = {
      {2, tiAntenna, 55250},  {4, tiAntenna, 67250},  {5, tiAntenna, 77250},   {6, tiAntenna, 83250},
      {7, tiAntenna, 175250}, {13, tiAntenna, 211250}, {14, tiAntenna, 471250}, {69, tiAntenna, 801250},
      {1, tiAntenna, 0},      {70, tiAntenna, 0},     {1, tiCable, 73250},     {2, tiCable, 55250},
      {13, tiCable, 211250},  {14, tiCable, 121250},  {22, tiCable, 169250},   {23, tiCable, 217250},
      {36, tiCable, 295250},  {37, tiCable, 301250},  {94, tiCable, 643250},   {95, tiCable, 91250},
      {99, tiCable, 115250},  {100, tiCable, 649250}, {125, tiCable, 799250},  {126, tiCable, 0},
      {0, tiCable, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "channel " << c.Channel << (c.Input == tiCable ? " cable" : " antenna"));
    // Covers both plan edges and the cable channels 95 to 99, whose carriers sit below channel
    // 94's.
    EXPECT_EQ(ChannelFrequency(c.Channel, c.Input), c.KHz);
    // A frequency 250 kHz above the carrier still finds its channel, so the lookup accepts
    // frequencies near a carrier and not only exact ones.
    if (c.KHz) EXPECT_EQ(ChannelOfFrequency(c.KHz + 250, c.Input), c.Channel);
  }
  // Every channel of both plans maps back to itself: no two share a frequency.
  for (const int input : {tiAntenna, tiCable}) {
    int min = 0, max = 0;
    // ChannelPlanRange fills min and max by reference; the loop below then checks the whole plan,
    // not just the sampled channels.
    ChannelPlanRange(input, min, max);
    for (int ch = min; ch <= max; ++ch) EXPECT_EQ(ChannelOfFrequency(ChannelFrequency(ch, input), input), ch);
  }
  // 100000 kHz lies between antenna channels 6 and 7, so no channel matches and the answer is -1.
  EXPECT_EQ(ChannelOfFrequency(100000, tiAntenna), -1);
}

// The source name comes from the tuner flag and the input's name, matched loosely: spaces, digits
// and hyphens do not change the result, and an unknown name such as a camera falls back to VIDEO.
TEST(TVSources, NamesFromInputTypesAndNames) {
  struct TCase {
    bool Tuner;
    const char* Name;
    const char* Source;
  };
  const TCase cases[] = {
      {true, "Television", "TV"},     {false, "Composite1", "VIDEO"}, {false, "Composite 2", "VIDEO"},
      {false, "S-Video", "S-VIDEO"},  {false, "SVideo 1", "S-VIDEO"}, {false, "Component", "YRYBY"},
      {false, "YPbPr", "YRYBY"},      {false, "RGB", "RGB"},          {false, "HDMI", "SerialDigital"},
      {false, "Camera 1", "VIDEO"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(ConnectorName(PhysicalTypeOfInput(c.Tuner, QString::fromUtf8(c.Name))), QString::fromUtf8(c.Source));
  }
}

// A card whose inputs are given: a camera with one input, or several.
class TListedCard : public TZnTestTVDevice {
 public:
  // The vector of inputs is moved in and returned unchanged by Inputs.
  explicit TListedCard(std::vector<TZnTVInput> inputs) : inputs_(std::move(inputs)) {}
  std::vector<TZnTVInput> Inputs() const override { return inputs_; }
  // Records every routing in order, so a test can tell "never routed" apart from "routed to the
  // input already current".
  int SelectInput(int index) override {
    routed.push_back(index);
    current_ = index;
    return 0;
  }
  int CurrentInput() const override { return current_; }
  std::vector<int> routed;

 private:
  std::vector<TZnTVInput> inputs_;
  int current_ = 0;
};

// FillFromCrossbar reads the card's inputs, SelectByName routes the card, and SelectedName reports
// the list's choice.
TEST(TVSources, ListSelectionAndDefault) {
  {
    // One camera input and no tuner: nothing to choose, the default source.
    TListedCard camera({{0, QStringLiteral("Camera 1"), ptComposite, false, -1}});
    TZnSourceList list;
    list.FillFromCrossbar(&camera);
    // With one input and no tuner there is nothing to name, so EnsureDefault leaves the single
    // default entry.
    list.EnsureDefault();
    QStringList names;
    list.GetNames(names);
    EXPECT_EQ(names, QStringList{QStringLiteral("(기본)")});
    EXPECT_EQ(list.SelectedName(), QStringLiteral("(기본)"));
    list.SelectByName(QStringLiteral("TV"));
    // The default entry does not route the card, and a name the list lacks routes nothing either.
    EXPECT_TRUE(camera.routed.empty());
  }
  TListedCard card({{0, QStringLiteral("Television"), ptTuner, true, 0},
                    {1, QStringLiteral("Composite1"), ptComposite, false, 1},
                    {2, QStringLiteral("S-Video"), ptSVideo, false, 1}});
  TZnSourceList list;
  list.FillFromCrossbar(&card);
  QStringList names;
  list.GetNames(names);
  EXPECT_EQ(names, (QStringList{QStringLiteral("TV"), QStringLiteral("VIDEO"), QStringLiteral("S-VIDEO")}));
  // After filling, the first source, here the tuner, is selected.
  EXPECT_EQ(list.SelectedName(), QStringLiteral("TV"));
  list.SelectByName(QStringLiteral("S-VIDEO"));
  EXPECT_EQ(list.SelectedName(), QStringLiteral("S-VIDEO"));
  EXPECT_EQ(card.CurrentInput(), 2);
  // An unknown name routes the first source.
  list.SelectByName(QStringLiteral("SCART"));
  EXPECT_EQ(list.SelectedName(), QStringLiteral("TV"));
  EXPECT_EQ(card.CurrentInput(), 0);
  list.Clear();
  // An empty list reports the "(없음)" name and not an empty string.
  EXPECT_EQ(list.SelectedName(), QStringLiteral("(없음)"));
}

class TVPlayerTest : public testing::Test {
 protected:
  // Closes any error box left from an earlier test and forgets earlier messages, so each test
  // counts only its own; the test card starts on the tuner at antenna channel 11.
  void SetUp() override {
    ErrorBoxes::CloseAll();
    ClearShownMessages();
    config_.VideoDevice = QStringLiteral("test:TV card");
    config_.AudioDevice.clear();
    config_.InputWidth = 320;
    config_.InputHeight = 240;
    config_.UseResolution = false;
    config_.LastVideoSource = QStringLiteral("TV");
    config_.LastChannel = 11;
    config_.AntennaInput = true;
    player_.SetConfig(&config_);
    // The owner widget is shown so that Open has a visible area to place the video output in.
    owner_.resize(320, 240);
    owner_.show();
  }
  // Close writes the player's state back into config_, which is discarded with the fixture.
  void TearDown() override { player_.Close(); }

  // Null when the player is closed or uses a device other than the test card.
  TZnTestTVDevice* Card() { return dynamic_cast<TZnTestTVDevice*>(player_.Device()); }
  // Waits until the surface shows colour.
  bool Shows(QColor colour) {
    // Polls for up to five seconds, since frames arrive asynchronously after a tune.
    return WaitUntil([&] { return Near(CentreOf(player_.Output()), colour); }, 5000);
  }
  // The test card paints a colour chosen from the tuned frequency, so this gives the colour a
  // correctly tuned channel should show.
  QColor ChannelColour(int channel, int input = tiAntenna) {
    return Rgb(TZnTestTVDevice::FrequencyColour(ChannelFrequency(channel, input)));
  }

  TDmZnData data_;
  TZnConfig config_{data_};
  QWidget owner_;
  TZnTVPlayer player_;
};

// Each case gives the stored channel list, the current channel and the expected neighbours; an
// empty list steps through the whole plan.
TEST_F(TVPlayerTest, ChannelSteppingOverTheStoredList) {
  ASSERT_TRUE(player_.Open(&owner_));
  struct TCase {
    std::vector<int> Stored;
    int Current;
    int Next;
    int Prev;
  };
  const TCase cases[] = {
      {{6, 9, 11}, 11, 6, 9},  // wraps to the first
      {{6, 9, 11}, 7, 9, 6},   // the current channel not stored
      {{6, 9, 11}, 6, 9, 11},  // wraps to the last
      {{6, 9, 11}, 69, 6, 11},
      {{}, 69, 2, 68},  // the antenna range 2..69 wraps
      {{}, 2, 3, 69},
      {{}, 30, 31, 29},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "current " << c.Current << ", " << c.Stored.size() << " stored");
    config_.Channels.Clear();
    for (int n : c.Stored) config_.Channels.AddNumber(n);
    // Next and Prev are both expected relative to c.Current, so NextChannel is not expected to
    // retune: for 11 in {6, 9, 11} Next is 6 and Prev is still 9.
    player_.SetChannel(c.Current);
    EXPECT_EQ(player_.GetChannel(), c.Current);
    EXPECT_EQ(player_.NextChannel(), c.Current == 69 && c.Stored.empty() ? 2 : c.Next);
    EXPECT_EQ(player_.PrevChannel(), c.Prev);
  }
  // Cable: 1..125.
  config_.Channels.Clear();
  // With nothing stored the cable plan 1..125 wraps both ways.
  player_.SetInputType(tiCable);
  player_.SetChannel(125);
  EXPECT_EQ(player_.NextChannel(), 1);
  player_.SetChannel(1);
  EXPECT_EQ(player_.PrevChannel(), 125);
}

// In the table, 0 means invalid, 1 means a valid start that could take more digits (cable "12" may
// become 120 to 125), and 2 means complete ("13" cannot grow, since 130 exceeds 125).
TEST_F(TVPlayerTest, ChannelEntryStates) {
  // Closed: no tuner, every entry is invalid.
  EXPECT_EQ(player_.ChannelEntryState(QStringLiteral("1")), 0);
  ASSERT_TRUE(player_.Open(&owner_));
  struct TCase {
    int Input;
    const char* Digits;
    int State;
  };
  const TCase cases[] = {
      {tiCable, "", 0},     {tiCable, "1", 1},    {tiCable, "12", 1},   {tiCable, "13", 2},
      {tiCable, "125", 2},  {tiCable, "126", 0},  {tiCable, "099", 2},  {tiCable, "000", 0},
      {tiCable, "1a", 0},   {tiCable, "1234", 0}, {tiCable, "2", 1},    {tiAntenna, "1", 1},
      {tiAntenna, "6", 1},  {tiAntenna, "7", 2},  {tiAntenna, "69", 2}, {tiAntenna, "70", 0},
      {tiAntenna, "01", 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Digits << (c.Input == tiCable ? " cable" : " antenna"));
    player_.SetInputType(c.Input);
    EXPECT_EQ(player_.ChannelEntryState(QString::fromLatin1(c.Digits)), c.State);
  }
  int min = 0, max = 0;
  // The range belongs to the input type set last in the loop, which is antenna, so 2..69.
  ASSERT_TRUE(player_.ChannelRange(min, max));
  EXPECT_EQ(min, 2);
  EXPECT_EQ(max, 69);
}

TEST_F(TVPlayerTest, ShowsTheChannelAndSwitchesChannelAndInput) {
  ASSERT_TRUE(player_.Open(&owner_));
  EXPECT_EQ(player_.State, 1);
  EXPECT_EQ(player_.DeviceName, QStringLiteral("test:TV card"));
  EXPECT_EQ(player_.GetChannel(), 11);
  EXPECT_EQ(player_.SelectedSourceName(), QStringLiteral("TV"));
  // The two colours must differ, or the Shows checks below could not tell the channels apart.
  ASSERT_NE(ChannelColour(11), ChannelColour(9));
  EXPECT_TRUE(Shows(ChannelColour(11)));

  int channelEvents = 0, sourceEvents = 0;
  QObject::connect(&player_, &TZnTVPlayer::ChannelChanged, [&] { ++channelEvents; });
  QObject::connect(&player_, &TZnTVPlayer::SourceChanged, [&] { ++sourceEvents; });
  player_.SetChannel(9);
  EXPECT_EQ(channelEvents, 1);
  EXPECT_TRUE(Shows(ChannelColour(9)));

  // Composite while streaming: the card answers EBUSY, the capture stops,
  // the input switches and the capture starts again.
  player_.SelectSourceByName(QStringLiteral("VIDEO"));
  EXPECT_EQ(sourceEvents, 1);
  // One EBUSY answer shows the player switched inputs while streaming and recovered by restarting;
  // the card ends up on input 1 and streaming again.
  EXPECT_EQ(Card()->BusyAnswers(), 1);
  EXPECT_EQ(Card()->CurrentInput(), 1);
  EXPECT_TRUE(Card()->Streaming());
  EXPECT_EQ(player_.State, 1);
  EXPECT_EQ(player_.SelectedSourceName(), QStringLiteral("VIDEO"));
  // Six or more colours in the middle row means a test pattern is showing, not a single tuner
  // colour.
  EXPECT_TRUE(WaitUntil([&] { return ColoursInMiddleRow(player_.Output()) >= 6; }, 5000));

  // Back to the tuner: the channel's colour again.
  player_.SelectSourceByName(QStringLiteral("TV"));
  EXPECT_TRUE(Shows(ChannelColour(9)));

  // A channel without a signal shows snow; auto-tune finds the stored signals.
  EXPECT_FALSE(player_.AutoTune(10));
  EXPECT_TRUE(player_.AutoTune(11));
  QStringList formats;
  player_.GetFormatNames(formats);
  EXPECT_EQ(formats, (QStringList{QStringLiteral("I420"), QStringLiteral("UYVY"), QStringLiteral("YUY2")}));
}

TEST_F(TVPlayerTest, AutoTuneFindsTheSignalsOfBothPlans) {
  ASSERT_TRUE(player_.Open(&owner_));
  for (const int input : {tiAntenna, tiCable}) {
    player_.SetInputType(input);
    int min = 0, max = 0;
    ASSERT_TRUE(player_.ChannelRange(min, max));
    std::vector<int> found;
    for (int ch = min; ch <= max; ++ch)
      if (player_.AutoTune(ch)) found.push_back(ch);
    // Cable adds 95, whose carrier of 91250 kHz falls between the antenna plan's channels, while
    // cable 6, 9 and 11 share the antenna carriers.
    const std::vector<int> expected = input == tiAntenna ? std::vector<int>{6, 9, 11} : std::vector<int>{6, 9, 11, 95};
    EXPECT_EQ(found, expected);
  }
}

TEST_F(TVPlayerTest, StateRoundTripsThroughTheSettings) {
  config_.LastVideoSource = QStringLiteral("S-VIDEO");
  config_.LastChannel = 95;
  config_.AntennaInput = false;
  // Open restores source, input type and channel from config_ before the capture starts.
  ASSERT_TRUE(player_.Open(&owner_));
  EXPECT_EQ(player_.SelectedSourceName(), QStringLiteral("S-VIDEO"));
  EXPECT_EQ(player_.GetInputType(), tiCable);
  EXPECT_EQ(player_.GetChannel(), 95);
  // Cable channel 95 tunes the card to 91250 kHz, the same carrier the plan table gives.
  EXPECT_EQ(Card()->Frequency(), 91250);
  // The restored input switched before the capture started: no EBUSY.
  EXPECT_EQ(Card()->BusyAnswers(), 0);

  player_.SelectSourceByName(QStringLiteral("TV"));
  player_.SetInputType(tiAntenna);
  player_.SetChannel(6);
  EXPECT_TRUE(Shows(ChannelColour(6)));
  // Close writes the source, channel and input type back into config_ and releases the device.
  player_.Close();
  EXPECT_EQ(player_.State, 0);
  EXPECT_EQ(player_.Device(), nullptr);
  EXPECT_EQ(config_.LastVideoSource, QStringLiteral("TV"));
  EXPECT_EQ(config_.LastChannel, 6);
  EXPECT_TRUE(config_.AntennaInput);

  // Opened again, it comes back there.
  ASSERT_TRUE(player_.Open(&owner_));
  EXPECT_EQ(player_.GetChannel(), 6);
  EXPECT_EQ(player_.SelectedSourceName(), QStringLiteral("TV"));
  EXPECT_TRUE(Shows(ChannelColour(6)));
}

TEST_F(TVPlayerTest, PictureValuesAreDifferencesFromTheDefault) {
  TZnProcValue composite;
  composite.SourceName = QStringLiteral("VIDEO");
  // Differences are stored per source, in property order: brightness 128 plus 10 gives 138,
  // contrast 64 minus 20 gives 44, colour enable 1 minus 1 gives 0; the differences for gamma and
  // gain are ignored because the card lacks them.
  composite.Values = {10, -20, 5, 0, 3, 7, -1, 100, 1, 4};
  config_.PictureSettings = {composite};
  ASSERT_TRUE(player_.Open(&owner_));
  ASSERT_NE(player_.ProcAmp(), nullptr);
  struct TCase {
    int Property;
    bool Available;
    int TV;     // on the tuner (no stored entry): the default
    int Video;  // on composite: default + stored difference, within the range
  };
  const TCase cases[] = {
      {ppBrightness, true, 128, 138}, {ppContrast, true, 64, 44},        {ppHue, true, 0, 5},
      {ppSaturation, true, 64, 64},   {ppSharpness, true, 8, 11},        {ppGamma, false, 0, 0},
      {ppColorEnable, true, 1, 0},    {ppWhiteBalance, true, 4600, 4700}, {ppBacklightCompensation, true, 1, 2},
      {ppGain, false, 0, 0},
  };
  const auto check = [&](bool composite) {
    for (const TCase& c : cases) {
      SCOPED_TRACE(testing::Message() << "property " << c.Property << (composite ? " on VIDEO" : " on TV"));
      TZnPictureRange range;
      int value = -1;
      // Range and value both fail for a property the card lacks, and both succeed for one it has.
      EXPECT_EQ(player_.GetPictureRange(c.Property, range), c.Available);
      EXPECT_EQ(player_.GetPictureValue(c.Property, value), c.Available);
      if (c.Available) EXPECT_EQ(value, composite ? c.Video : c.TV);
    }
  };
  // On the tuner no entry is stored, so every property is at its default.
  check(false);
  player_.SelectSourceByName(QStringLiteral("VIDEO"));
  check(true);
  // A value set by hand holds until the next switch; the switch applies the stored one.
  EXPECT_TRUE(player_.SetPictureValue(ppBrightness, 200));
  player_.SelectSourceByName(QStringLiteral("TV"));
  int brightness = 0;
  EXPECT_TRUE(player_.GetPictureValue(ppBrightness, brightness));
  EXPECT_EQ(brightness, 128);
  // Setting a property the card lacks fails.
  EXPECT_FALSE(player_.SetPictureValue(ppGain, 1));
}

// For a missing node, an unknown card and an empty name alike, Open fails, shows one message and
// holds no device or tuner; a later Close adds no message.
TEST_F(TVPlayerTest, FailedOpenHoldsNothing) {
  struct TCase {
    const char* Device;
    const char* Message;
  };
  const TCase cases[] = {
      {"/dev/video-missing", "선택된 비디오 장치를 활성화 하는데 실패하였습니다"},
      {"No such card", "선택된 비디오 장치를 활성화 하는데 실패하였습니다"},
      {"", "선택된 비디오 장치를 활성화 하는데 실패하였습니다"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Device);
    ErrorBoxes::CloseAll();
    ClearShownMessages();
    config_.VideoDevice = QString::fromUtf8(c.Device);
    EXPECT_FALSE(player_.Open(&owner_));
    EXPECT_EQ(player_.State, 0);
    EXPECT_EQ(player_.Device(), nullptr);
    EXPECT_EQ(player_.Tuner(), nullptr);
    EXPECT_EQ(player_.GetChannel(), -1);
    EXPECT_EQ(ShownMessages().count(QString::fromUtf8(c.Message)), 1);
    player_.Close();
    EXPECT_EQ(ShownMessages().size(), 1);
  }
}

// A card that opens but does not stream (its node is no video device):
// the rendering message, and the card is let go.
TEST_F(TVPlayerTest, CaptureThatDoesNotStartReleasesTheCard) {
  // Owns a flag that is true while the card exists, so the test can see that the player destroyed
  // it.
  struct TDeadCard : TZnTestTVDevice {
    explicit TDeadCard(bool* alive) : alive_(alive) { *alive_ = true; }
    ~TDeadCard() override { *alive_ = false; }
    QString NodePath() const override { return QStringLiteral("/dev/null"); }
    TZnSimulatedPicture SimulatedPicture() const override { return {}; }
    bool* alive_;
  };
  bool alive = false;
  // The factory replaces the normal device lookup, so Open gets this card whatever the configured
  // name is.
  player_.DeviceFactory = [&](const QString&) { return std::make_unique<TDeadCard>(&alive); };
  EXPECT_FALSE(player_.Open(&owner_));
  // False here means the player destroyed the card once the capture failed to start.
  EXPECT_FALSE(alive);
  EXPECT_EQ(player_.State, 0);
  EXPECT_EQ(player_.Device(), nullptr);
  EXPECT_EQ(ShownMessages(), QStringList{QStringLiteral("선택된 장치를 렌더링 하는데 실패하였습니다")});
  player_.Close();
  EXPECT_EQ(ShownMessages().size(), 1);
  // The next open of a working card clears the box.
  player_.DeviceFactory = nullptr;
  ASSERT_TRUE(player_.Open(&owner_));
  EXPECT_TRUE(ErrorBoxes::Open().isEmpty());
}

TEST_F(TVPlayerTest, ResolutionOfferedOrReported) {
  ClearShownMessages();
  // With UseResolution set, Open asks for the configured format and size.
  config_.UseResolution = true;
  config_.SubType = QStringLiteral("YUY2");
  config_.InputWidth = 720;
  config_.InputHeight = 480;
  // Offered by the card: no message, and the capture runs at that size.
  ASSERT_TRUE(player_.Open(&owner_));
  EXPECT_TRUE(ShownMessages().isEmpty());
  EXPECT_EQ(player_.VideoWidth, 720);
  player_.Close();
  // Not offered: the resolution message names what the card captures; the
  // capture goes on in the card's format.
  config_.InputWidth = 1000;
  config_.InputHeight = 700;
  // Open still succeeds; the message names both the requested and the card's actual format and
  // size.
  ASSERT_TRUE(player_.Open(&owner_));
  EXPECT_EQ(ShownMessages(), QStringList{QStringLiteral("선택한 해상도로 조절하는데 실패하였습니다\r\n- 시도한 해상도 : "
                                                        "YUY2,1000x700\r\n- 설정된 해상도 : YUY2,640x480")});
}

TEST_F(TVPlayerTest, ReceiverTakesTheMediaAreaWhenSet) {
  struct TReceiver : TZnTVReceiver {
    bool Start(QWidget*) override { return running = true; }
    void Stop() override { running = false; }
    int CurrentChannel() const override { return channel; }
    void ChangeChannel(int number) override { channel = number; }
    void ChangeVolume(int v) override { volume = v; }
    bool running = false;
    int channel = 7;
    int volume = -1;
  } receiver;
  // UseHDTV with a receiver set makes Open start the receiver instead of a capture card, so no
  // device is held.
  config_.UseHDTV = true;
  player_.SetReceiver(&receiver);
  ASSERT_TRUE(player_.Open(&owner_));
  EXPECT_TRUE(receiver.running);
  EXPECT_EQ(player_.Device(), nullptr);
  // Channels come from the receiver: 7 steps to 8, and 51 wraps to 4.
  EXPECT_EQ(player_.NextChannel(), 8);
  receiver.channel = 51;
  EXPECT_EQ(player_.NextChannel(), 4);
  EXPECT_EQ(player_.ChannelEntryState(QStringLiteral("5")), 1);
  EXPECT_EQ(player_.ChannelEntryState(QStringLiteral("6")), 2);
  player_.SetChannel(30);
  EXPECT_EQ(receiver.channel, 30);
  player_.SetReceiverVolume(15);
  // The receiver gets the value after conversion, so 15 arrives as 99.
  EXPECT_EQ(receiver.volume, 99);
  player_.Close();
  EXPECT_FALSE(receiver.running);
  // Close stops the receiver and stores its last channel in the settings.
  EXPECT_EQ(config_.LastChannel, 30);
}

// Runs only where a real capture node exists, and skips otherwise.
TEST(TVRealDevice, CaptureNodeOpensAndShowsItsInputs) {
  const QStringList nodes = TZnV4l2Device::CaptureNodes();
  if (nodes.isEmpty()) GTEST_SKIP() << "no V4L2 capture device (/dev/video*) on this machine";
  TZnV4l2Device device(nodes.first());
  ASSERT_TRUE(device.IsOpen()) << qPrintable(device.Error());
  EXPECT_FALSE(device.Name().isEmpty());
  EXPECT_FALSE(device.Inputs().empty());
  EXPECT_GE(device.CurrentInput(), 0);
  EXPECT_FALSE(device.Formats().empty());
  for (int p = 0; p < kPictureProperties; ++p) {
    TZnPictureRange range;
    int value = 0;
    // Only properties the device reports get checked: a range must not be inverted and its value
    // must be readable.
    if (device.GetRange(p, range)) {
      EXPECT_LE(range.Min, range.Max);
      EXPECT_TRUE(device.Get(p, value));
    }
  }
  TDmZnData data;
  TZnConfig config(data);
  config.VideoDevice = nodes.first();
  config.UseResolution = false;
  QWidget owner;
  owner.resize(320, 240);
  owner.show();
  TZnTVPlayer player;
  player.SetConfig(&config);
  // A node that opens but will not stream, for example because another program holds it, skips the
  // test rather than failing it.
  if (!player.Open(&owner)) GTEST_SKIP() << "the capture device does not stream here (busy?)";
  EXPECT_TRUE(WaitUntil([&] { return player.Output() && !player.Output()->CurrentImage().isNull(); }, 5000));
  player.Close();
  EXPECT_EQ(player.State, 0);
}

}  // namespace
