#pragma once

// The two-column property tree of the object inspector ("Property", "Value"): every node has
// a key, a value and the reference of the object it describes (see uInspectorRefs.h). Only
// the value of a waypoint's "Naam" node can be edited, and the edit renames that waypoint
// when it still exists. The search walks the tree depth first and opens the nodes it passes.

#include "uInspectorRefs.h"

#include <QTreeWidget>

#include <functional>
#include <unordered_map>

class TInspectorTree : public QTreeWidget {
public:
    explicit TInspectorTree(QWidget* aParent = nullptr);

    // Adds one node under aParent (a root node without one) and returns it.
    QTreeWidgetItem* AddNode(const QString& aKey, const QString& aValue, const TInspectorRef& aData = {},
                             QTreeWidgetItem* aParent = nullptr);
    // Removes every node in one update.
    void ClearTree();
    const TInspectorRef& DataOf(const QTreeWidgetItem* aNode) const;
    static QString KeyOf(const QTreeWidgetItem* aNode) { return aNode ? aNode->text(0) : QString(); }
    static QString ValueOf(const QTreeWidgetItem* aNode) { return aNode ? aNode->text(1) : QString(); }

    // The first node, depth first from the first root node, whose key or value contains aText
    // (case ignored); every visited node with children is expanded on the way. Null for an
    // empty text or no match.
    QTreeWidgetItem* Search(const QString& aText);
    // The first node, depth first, whose reference finds aObject; visited nodes with children
    // are expanded on the way.
    QTreeWidgetItem* FindByObject(const void* aObject);
    // Selects the node and scrolls it into view.
    void SelectNode(QTreeWidgetItem* aNode);

    // The edit rules: only the value of a waypoint's "Naam" node.
    bool CanEdit(const QTreeWidgetItem* aNode, int aColumn) const;
    // Applies an edited value (the in-place editor calls this when the edit ends).
    void AfterUpdateNode(QTreeWidgetItem* aNode, int aColumn);

    // A click on a node (not on an editor).
    std::function<void(QTreeWidgetItem* aNode)> OnNodeClick;

private:
    template <class F> QTreeWidgetItem* DepthFirst(F&& aMatch);

    std::unordered_map<const QTreeWidgetItem*, TInspectorRef> fData;
    bool fFilling = false;
};
