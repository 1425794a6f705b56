#pragma once
// The binary min-heap of the shortest-path search. Each heap owns its storage. Pushing sifts an
// item up while its key is strictly smaller than its parent's; popping moves the last item to
// the root and sifts it down towards the smaller child (the right one only when strictly
// smaller) while the parent's key is strictly larger. So of two equal keys the earlier pushed
// stays nearer the root.
#include <utility>
#include <vector>

class MinHeap {
public:
    struct Item {
        int node = 0;
        float key = 0.0f;
        int tag = 0;  // carried unchanged
    };

    // Empties the heap (keeps its storage).
    void allocate() { m_items.clear(); }
    void push(int node, float key, int tag = 0)
    {
        m_items.push_back(Item{node, key, tag});
        size_t i = m_items.size() - 1;
        while (i > 0) {
            const size_t parent = (i - 1) / 2;
            if (!(m_items[i].key < m_items[parent].key))
                break;
            std::swap(m_items[i], m_items[parent]);
            i = parent;
        }
    }
    // The item with the smallest key, removed; {0, 0, 0} when the heap is empty.
    Item pop()
    {
        if (m_items.empty())
            return Item{};
        const Item top = m_items.front();
        m_items.front() = m_items.back();
        m_items.pop_back();
        const size_t n = m_items.size();
        size_t i = 0;
        for (;;) {
            const size_t l = 2 * i + 1, r = l + 1;
            if (l >= n)
                break;
            size_t child = l;
            if (r < n && m_items[r].key < m_items[l].key)
                child = r;
            if (!(m_items[i].key > m_items[child].key))
                break;
            std::swap(m_items[i], m_items[child]);
            i = child;
        }
        return top;
    }
    bool empty() const { return m_items.empty(); }
    int count() const { return static_cast<int>(m_items.size()); }
    int capacity() const { return static_cast<int>(m_items.capacity()); }

private:
    std::vector<Item> m_items;
};
