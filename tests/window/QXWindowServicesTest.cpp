#include "window/WindowTestSupport.h"

#include "bibliography/LoopbackHTTPServer.h"
#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/text/TextUtilities.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/OpenPanel.h"
#include "platform/ui/SavePanel.h"
#include "platform/ui/TextField.h"
#include "support/TestSupport.h"
#include "utilities/QXCustomXMLAttributes.h"
#include "window/QXInternetSuggestionEditor.h"
#include "window/QXInternetSuggestionSource.h"
#include "window/QXSpeechSynthesizer.h"
#include "window/QXSuggestionEditor.h"
#include "window/QXSuggestionSource.h"
#include "window/QXXMLSuggesionSource.h"
#include "window/QXXMLSuggestionEditor.h"

#include <filesystem>
#include <fstream>

using bibliographytest::LoopbackHTTPServer;
using windowtest::OpenWindow;

namespace {

// Records what it is asked to say.
class RecordingSynthesizer : public QXSpeechSynthesizer {
public:
    bool isSpeaking() override { return speaking; }
    // Speech never finishes by itself here: the flag stays up until stopSpeaking or the test
    // lowers it. A second command therefore reliably arrives while something is being spoken.
    bool startSpeakingString(const std::string& text) override {
        spoken.push_back(text);
        speaking = true;
        return true;
    }
    void stopSpeaking() override {
        speaking = false;
        ++stops;
    }
    std::vector<std::string> spoken;
    bool speaking = false;
    int stops = 0;
};

// Installs the recorder for the lifetime of the scope and clears the shared synthesizer
// afterwards. Declare it before the window: locals are destroyed in reverse order, so the recorder
// then stays installed until the window is gone.
struct SpeechScope {
    std::shared_ptr<RecordingSynthesizer> speech = std::make_shared<RecordingSynthesizer>();
    SpeechScope() { QXSpeechSynthesizer::setShared(speech); }
    ~SpeechScope() { QXSpeechSynthesizer::setShared(nullptr); }
};

// The tag carries the command's argument, such as an inspector type or an on/off value. The item
// lives only for this call.
void send(QXWindowController& controller, const char* action, int64_t tag = 0) {
    platform::MenuItem item("", action);
    item.setTag(tag);
    controller.performAction(action, &item);
}

} // namespace

TEST(QXWindowServicesTest, SpeakingSaysTheSelectedBranchesAndTogglesOff) {
    SpeechScope scope;
    OpenWindow open;
    auto& controller = *open.controller;
    auto root = controller.documentNode()->rootBranches().front();
    // Guards the two indexed accesses below.
    ASSERT_GE(root->branches().size(), 2u);
    controller.setSelection(QXSelection::selectionWithArray({root->branches()[0], root->branches()[1]}));
    send(controller, "startSpeaking:");
    ASSERT_EQ(scope.speech->spoken.size(), 1u);
    // Each title is followed by a space and a newline, the last one included: titles A and B give
    // "A \nB \n".
    EXPECT_EQ(scope.speech->spoken[0], root->branches()[0]->title() + " \n" + root->branches()[1]->title() + " \n");
    // Asked again while speaking, it stops.
    send(controller, "startSpeaking:");
    EXPECT_EQ(scope.speech->spoken.size(), 1u);
    EXPECT_EQ(scope.speech->stops, 1);
    // Nodes without narration (an attachment without a label): nothing is said.
    scope.speech->speaking = false;
    controller.setSelection(QXSelection::selectionWithNode(root->addAttachment()));
    send(controller, "startSpeaking:");
    EXPECT_EQ(scope.speech->spoken.size(), 1u);
}

TEST(QXWindowServicesTest, InspectorCommandsShowHideAndToggle) {
    OpenWindow open;
    auto& controller = *open.controller;
    send(controller, "activateInspector:", 2);
    EXPECT_EQ(controller.inspectorManager().activeInspectorType(), 2);
    // Tag 0 hides the inspector, and -1 stands for no active type.
    send(controller, "setShowInspector:", 0);
    EXPECT_EQ(controller.inspectorManager().activeInspectorType(), -1);
    // Tag 1 shows an inspector again, and the type expected is 3, not the 2 activated at the
    // start.
    send(controller, "setShowInspector:", 1);
    EXPECT_EQ(controller.inspectorManager().activeInspectorType(), 3);
}

// The capture commands reach the window's capture controller; a sound note needs a branch to go to.
TEST(QXWindowServicesTest, CaptureCommandsAreOfferedWithTheirTargets) {
    OpenWindow open;
    auto& controller = *open.controller;
    platform::MenuItem screen("Capture Screen", "captureScreen:"), sound("Sound Note", "addSoundNote:");
    EXPECT_TRUE(controller.validateMenuItem(screen));
    // With no selection there is no branch to receive the note, so validation must refuse the
    // item.
    controller.setSelection(nullptr);
    EXPECT_FALSE(controller.validateMenuItem(sound));
}

TEST(QXSuggestionEditorTest, EditorsFollowTheKindAndCancelKeepsTheListedSource) {
    // The factory has no editor for a system source and answers null, so callers have to check the
    // result.
    EXPECT_EQ(QXSuggestionEditor::withSource(QXSuggestionSource::withType(QXSuggestionSource::SystemType)), nullptr);
    auto listed = QXSuggestionSource::withType(QXSuggestionSource::XMLType);
    listed->setName("Listed");
    // The editor works on a copy, so an edit that is abandoned leaves the listed object as it was.
    auto editor = QXSuggestionEditor::withSource(listed->copy());
    ASSERT_TRUE(dynamic_cast<QXXMLSuggestionEditor*>(editor.get()));
    editor->window();
    EXPECT_EQ(editor->nameField()->stringValue(), "Listed");
    // The change is made on the source, not in the field; the field has to pick it up without
    // another call from here.
    editor->source()->setName("Changed");
    EXPECT_EQ(editor->nameField()->stringValue(), "Changed") << "the window follows the copy";
    EXPECT_EQ(listed->name(), "Listed") << "the listed source is untouched";
}

TEST(QXSuggestionEditorTest, TestingAnXMLSourceListsItsWordsOnceTheFileIsChosen) {
    testsupport::TemporaryFolder folder;
    const auto path = folder.path() / "words.xml";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before anything reads it.
    std::ofstream(path) << "<l><w>tomato</w><w>tonic</w><w>potato</w></l>";
    auto source = QXSuggestionSource::withType(QXSuggestionSource::XMLType);
    static_cast<QXXMLSuggesionSource&>(*source).setXpath("//w");
    // Pointing at a file that does not exist makes the first lookup come back empty, although "to"
    // would match words in the real one.
    static_cast<QXXMLSuggesionSource&>(*source).setFilepath((folder.path() / "missing.xml").string());
    auto editor = std::dynamic_pointer_cast<QXXMLSuggestionEditor>(QXSuggestionEditor::withSource(source));
    ASSERT_TRUE(editor);
    editor->window();
    // The counter belongs to the shared application, so the check compares against its value
    // before the action rather than against zero.
    const int64_t beeps = platform::Application::shared().beepCount();
    editor->testAction();
    EXPECT_EQ(platform::Application::shared().beepCount(), beeps + 1) << "an empty test text beeps";
    editor->testField()->setStringValue("to");
    editor->testAction();
    EXPECT_TRUE(editor->testCompletions().empty());

    // Answers the open panel with the prepared file and declines other windows by returning
    // nothing. It holds path by reference, so it must be removed before path goes out of scope.
    platform::Application::shared().setModalResponder([&path](platform::Window& window) -> std::optional<int64_t> {
        if (auto* panel = dynamic_cast<platform::OpenPanel*>(&window)) {
            panel->setURLs({path.string()});
            return platform::ModalResponseOK;
        }
        return std::nullopt;
    });
    editor->choose();
    platform::Application::shared().setModalResponder(nullptr);
    EXPECT_EQ(editor->filepathField()->stringValue(), path.string());
    // A new copy reads the chosen file (the old one had settled on no words).
    auto fresh = std::dynamic_pointer_cast<QXXMLSuggestionEditor>(QXSuggestionEditor::withSource(source->copy()));
    fresh->window();
    fresh->testField()->setStringValue("to");
    fresh->testAction();
    // Of the three words the XPath finds, "potato" contains "to" but does not begin with it, so
    // two remain.
    EXPECT_EQ(fresh->testCompletions(), (std::vector<std::string>{"tomato", "tonic"}));
}

TEST(QXSuggestionEditorTest, TheWebAnswerIsColouredByWhatEachExpressionCaptured) {
    // Three items, two words in each; the accented letters take two bytes each.
    const std::string answer = "<i>é1 a1</i> <i>b2 é2</i> <i>c3 d3</i>";
    // Every request gets the same page, whatever was asked. The handler refers to answer, which is
    // declared first and so outlives the server.
    LoopbackHTTPServer server("127.0.0.1", [&answer](const std::string&) {
        return LoopbackHTTPServer::Reply{200, "text/html; charset=utf-8", answer};
    });
    ASSERT_TRUE(server.listening());
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    defaults.setObjectForKey(platform::PropertyValue("#ff0000"), "QXSuggestionRegEx1Color");
    defaults.setObjectForKey(platform::PropertyValue("#0000ff"), "QXSuggestionRegEx2Color");
    auto source = QXSuggestionSource::withType(QXSuggestionSource::InternetType);
    auto& web = static_cast<QXInternetSuggestionSource&>(*source);
    web.setUrlStr("http://127.0.0.1:" + std::to_string(server.port()) + "/%@");
    // The first expression captures the inside of an item, such as "é1 a1"; the second splits that
    // into "é1" and "a1". Three items of two words give the six completions expected below.
    web.setRegex("<i>([^<]*)</i>");
    web.setRegexSub("(\\S+)");
    auto editor = std::dynamic_pointer_cast<QXInternetSuggestionEditor>(QXSuggestionEditor::withSource(source));
    ASSERT_TRUE(editor);
    editor->window();
    editor->testField()->setStringValue("x");
    editor->testAction();
    EXPECT_EQ(editor->testCompletions().size(), 6u);
    EXPECT_FALSE(web.editor());
    const auto& coloured = editor->responseString();
    // The positions below are computed from answer, so they mean nothing unless the coloured text
    // is identical.
    ASSERT_EQ(coloured.string(), answer);
    // A missing colour becomes an empty string, which fails the comparison instead of
    // dereferencing an empty value.
    auto colourAt = [&coloured](size_t index) {
        auto colour = coloured.attributesAtIndex(index).foregroundColor;
        return colour ? NSHexRGBFromColor(*colour) : std::string();
    };
    // Attributes are indexed by UTF-16 unit, not by byte. The "é" of "é2" is at unit 19 but at
    // byte 20, because the earlier "é" takes two bytes and one unit.
    const std::u16string units = platform::utf8ToUtf16(answer);
    auto indexOf = [&units](const std::u16string& part) { return units.find(part); };
    EXPECT_EQ(colourAt(indexOf(u"\u00e91")), NSHexRGBFromColor(platform::Color::rgb(0, 0, 1))) << "a word: colour 2";
    EXPECT_EQ(colourAt(indexOf(u"\u00e92") + 1), NSHexRGBFromColor(platform::Color::rgb(0, 0, 1)));
    // This is the space at unit 5. "é1" covers units 3 and 4 but bytes 3 to 5, so byte offsets
    // would spill colour 2 onto it.
    EXPECT_EQ(colourAt(indexOf(u" a1")), NSHexRGBFromColor(platform::Color::rgb(1, 0, 0)))
        << "inside an item: colour 1";
    EXPECT_EQ(colourAt(0), NSHexRGBFromColor(platform::Color::blackColor())) << "outside: the label colour";
    defaults.removeObjectForKey("QXSuggestionRegEx1Color");
    defaults.removeObjectForKey("QXSuggestionRegEx2Color");
}
