#pragma once

#include <QByteArray>
#include <QIODevice>

// A device that takes the first `capacity` bytes and then refuses, as a disk
// does when it fills up: the write that reaches the limit is cut short, every
// later write fails with the reason set.
class FailingDevice : public QIODevice
{
public:
    explicit FailingDevice(qint64 capacity) : m_capacity(capacity)
    {
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }

    bool isSequential() const override { return true; }
    const QByteArray& taken() const { return m_taken; }
    int refusals() const { return m_refusals; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        const qint64 room = m_capacity - m_taken.size();
        if (room <= 0) {
            ++m_refusals;
            setErrorString(QStringLiteral("No space left on device"));
            return -1;
        }
        const qint64 n = qMin(room, size);
        m_taken.append(data, n);
        return n;
    }

private:
    qint64 m_capacity;
    QByteArray m_taken;
    int m_refusals = 0;
};
