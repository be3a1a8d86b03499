#pragma once

#include "platform/foundation/PropertyValue.h"
#include "platform/ui/Responder.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QXStyleNode;

namespace platform {
class Button;
class ScrollView;
class SegmentedControl;
class TextField;
class UserInterfaceItem;
class View;
} // namespace platform

// A small paged container for the window's style and shape choosers: a title, a horizontally paged scroll view
// holding one content view, and left and right buttons that move by one page.
class QXCollectionInspector : public platform::Responder {
public:
    QXCollectionInspector();

    const std::shared_ptr<platform::View>& view() const { return m_view; }
    std::string titleInspector() const;
    void setTitleInspector(const std::string& title);
    platform::View* contentView() const;
    // The scroll view shows the page holder built from the view.
    void setContentView(const std::shared_ptr<platform::View>& view);
    std::shared_ptr<platform::View> constructPages(const std::shared_ptr<platform::View>& view);
    const std::shared_ptr<platform::View>& document() const { return m_document; }
    // Switches on the cells of the chooser's grid tagged with the value and every other cell off; none on without
    // a value (nothing chosen, or the selection's values differ).
    void markCellsWithTag(std::optional<int64_t> tag);
    // Switches on the cells whose attribute dictionary each of the styles shows (every value of it is the style's
    // effective value of its key) and every other cell off; none on without styles.
    void markCellsShownByStyles(const std::vector<std::shared_ptr<QXStyleNode>>& styles);
    // Whether the style's effective values are those of the dictionary (a picker cell's attributes); a key the
    // style finds no value for is not shown.
    static bool styleShowsAttributes(const QXStyleNode& style, const platform::PropertyValue::Dictionary& attributes);
    void setDocument(std::shared_ptr<platform::View> view) { m_document = std::move(view); }
    platform::ScrollView& scrollView() const { return *m_scrollView; }
    platform::Button& leftButton() const { return *m_leftButton; }
    platform::Button& rightButton() const { return *m_rightButton; }
    // The page control: one segment per page, the current page selected; a click on a segment shows that page.
    // The window supplies it (its dot-drawing class lives there); none until then.
    platform::SegmentedControl* pageButton() const { return m_pageButton.get(); }
    void setPageButton(std::shared_ptr<platform::SegmentedControl> control);
    int64_t numberOfPages() const;
    int64_t currentPage() const;
    // Moves by the sender's tag in pages (negative to the left), never before the start.
    void navigateAction(platform::UserInterfaceItem* sender);
    // Shows the page of the page control's selected segment.
    void pageAction(platform::UserInterfaceItem* sender);
    // The x a page move by `pages` reaches from the visible x with pages `pageWidth` wide.
    static double pagedOrigin(double x, double pageWidth, int64_t pages);
    // The holder width: the smallest whole number of pages covering the content.
    static double pagedWidth(double contentWidth, double pageWidth);

private:
    void scrollToX(double x);
    void tile();
    void updatePageButton();

    std::shared_ptr<platform::View> m_view;
    std::shared_ptr<platform::TextField> m_title;
    std::shared_ptr<platform::ScrollView> m_scrollView;
    std::shared_ptr<platform::Button> m_leftButton, m_rightButton;
    std::shared_ptr<platform::SegmentedControl> m_pageButton;
    std::shared_ptr<platform::View> m_document;
    std::shared_ptr<platform::Responder> m_pager;
};
