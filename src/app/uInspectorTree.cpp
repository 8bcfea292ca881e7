/*
 * Shows key and value pairs as a tree and keeps the object reference of a node in a side map,
 * keyed by the node's address. AddNode stores the reference before it asks CanEdit, because the
 * edit rule looks it up through DataOf. Both searches share one depth-first walk. While fFilling
 * is set, cell changes made by the code do not reach AfterUpdateNode as if the user had typed
 * them.
 */
#include "uInspectorTree.h"

#include "uDM_Language.h"
#include "uWaypoint.h"

#include <QHeaderView>

#include <vector>

namespace {

// DataOf returns by reference, so a node without data needs an object that outlives the call.
const TInspectorRef cNoData;

} // namespace

TInspectorTree::TInspectorTree(QWidget* aParent) : QTreeWidget(aParent) {
    setColumnCount(2);
    setHeaderLabels({QStringLiteral("Property"), QStringLiteral("Value")});
    setColumnWidth(0, 200);
    setColumnWidth(1, 100);
    setWordWrap(true);
    header()->setStretchLastSection(true);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::SelectedClicked);
    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* aNode, int) {
        if (OnNodeClick)
            OnNodeClick(aNode);
    });
    connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* aNode, int aColumn) {
        if (!fFilling)
            AfterUpdateNode(aNode, aColumn);
    });
}

QTreeWidgetItem* TInspectorTree::AddNode(const QString& aKey, const QString& aValue,
                                         const TInspectorRef& aData, QTreeWidgetItem* aParent) {
    // Put back at the end instead of cleared, so a caller that has set it already stays guarded.
    const bool wasFilling = fFilling;
    fFilling = true;
    auto* node = aParent ? new QTreeWidgetItem(aParent) : new QTreeWidgetItem(this);
    node->setText(0, aKey);
    node->setText(1, aValue);
    if (!aData.IsNone())
        fData[node] = aData;
    // setFlags emits itemChanged too, so it belongs inside the guarded part.
    if (CanEdit(node, 1))
        node->setFlags(node->flags() | Qt::ItemIsEditable);
    fFilling = wasFilling;
    return node;
}

void TInspectorTree::ClearTree() {
    setUpdatesEnabled(false);
    fFilling = true;
    clear();
    // A new node may get the address of a deleted one and would then inherit its stale reference.
    fData.clear();
    fFilling = false;
    setUpdatesEnabled(true);
}

const TInspectorRef& TInspectorTree::DataOf(const QTreeWidgetItem* aNode) const {
    auto it = fData.find(aNode);
    return it == fData.end() ? cNoData : it->second;
}

template <class F> QTreeWidgetItem* TInspectorTree::DepthFirst(F&& aMatch) {
    std::vector<QTreeWidgetItem*> stack;
    // Pushed last to first so that the first is popped first: roots A, B, C go in as C, B, A.
    for (int i = topLevelItemCount() - 1; i >= 0; --i)
        stack.push_back(topLevelItem(i));
    while (!stack.empty()) {
        QTreeWidgetItem* node = stack.back();
        stack.pop_back();
        if (aMatch(node))
            return node;
        if (node->childCount() > 0) {
            node->setExpanded(true);
            for (int i = node->childCount() - 1; i >= 0; --i)
                stack.push_back(node->child(i));
        }
    }
    return nullptr;
}

QTreeWidgetItem* TInspectorTree::Search(const QString& aText) {
    if (aText.isEmpty())
        return nullptr;
    QTreeWidgetItem* found = DepthFirst([&aText](QTreeWidgetItem* aNode) {
        return aNode->text(0).contains(aText, Qt::CaseInsensitive) ||
               aNode->text(1).contains(aText, Qt::CaseInsensitive);
    });
    if (found)
        SelectNode(found);
    return found;
}

QTreeWidgetItem* TInspectorTree::FindByObject(const void* aObject) {
    // Nodes without data find null too, so a null object would match the first of them.
    if (!aObject)
        return nullptr;
    return DepthFirst([this, aObject](QTreeWidgetItem* aNode) { return DataOf(aNode).Find() == aObject; });
}

void TInspectorTree::SelectNode(QTreeWidgetItem* aNode) {
    if (!aNode)
        return;
    setCurrentItem(aNode);
    scrollToItem(aNode);
}

bool TInspectorTree::CanEdit(const QTreeWidgetItem* aNode, int aColumn) const {
    return aNode && aColumn == 1 && DataOf(aNode).Kind() == TInspectorKind::ikWaypoint &&
           aNode->text(0) == InlineText(QStringLiteral("Naam"));
}

void TInspectorTree::AfterUpdateNode(QTreeWidgetItem* aNode, int aColumn) {
    if (!CanEdit(aNode, aColumn))
        return;
    TWaypoint* waypoint = DataOf(aNode).Get<TWaypoint>();
    // Keeps the setText below from calling this method again.
    fFilling = true;
    if (waypoint)
        waypoint->SetName(aNode->text(1));
    else
        aNode->setText(1, QString()); // the waypoint is gone: nothing left to rename
    fFilling = false;
}
