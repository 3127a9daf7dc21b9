#pragma once
// Shared ownership in the kit's style: created with one reference,
// `forget` deletes the object when the last reference goes.

class CReferenceCounter {
public:
    CReferenceCounter() = default;
    CReferenceCounter(const CReferenceCounter&) : nbReference(1) {}
    CReferenceCounter& operator=(const CReferenceCounter&) { return *this; }
    virtual ~CReferenceCounter() = default;

    void remember() { nbReference++; }
    void forget() {
        if (nbReference > 0 && --nbReference == 0) delete this;
    }
    int getNbReference() const { return nbReference; }

private:
    int nbReference = 1;
};
